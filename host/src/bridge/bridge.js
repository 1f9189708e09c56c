// Injected into the application's own pages (top frame only) before any of
// their scripts. Defines window.__QUILLMERE__, the page's one way to reach the
// host, and hands target="_blank" links to the system's browser or mail program.
//
// The page holds no secret. The host's message handler exists only in a
// script world of its own, where relay.js runs: this script hands it each
// message as the text of a "quillmere:request" event on the document and
// takes the host's answer from a "quillmere:answer" event. Page scripts,
// iframes and pages from elsewhere have no handler to post to.
//
// File bytes travel raw through the app's own scheme: a write is answered
// with an upload ticket, and the bytes are then POSTed to /__bridge/<ticket>;
// a read is answered with a download ticket for the bytes to fetch. Tickets
// are single-use and expire.
(() => {
  "use strict";
  // Taken before any page script runs, so the bridge keeps working whatever
  // the page later replaces or wraps (there is nothing secret to reach here).
  const { parse, stringify } = JSON;
  const { apply } = Reflect;
  const { dispatchEvent, addEventListener } = EventTarget.prototype;
  const NativeCustomEvent = CustomEvent;
  const NativeUint8Array = Uint8Array;
  const NativeArrayBuffer = ArrayBuffer;
  const NativePromise = Promise;
  const NativeString = String;
  const nativeFetch = fetch;
  const { freeze, defineProperty, entries } = Object;
  const doc = document;

  const pending = new Map();
  let nextId = 1;

  // A read's bytes, fetched by ticket, straight into one array of the
  // announced size (no second copy of the whole body on the way).
  const download = async (ticket) => {
    const response = await nativeFetch("/__bridge/" + ticket);
    if (!response.ok) throw await response.text();
    const size = Number(response.headers.get("content-length"));
    if (!(size >= 0) || response.body === null) return new NativeUint8Array(await response.arrayBuffer());
    const bytes = new NativeUint8Array(size);
    const reader = response.body.getReader();
    let filled = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (filled + value.length > size) throw "the host sent more bytes than it announced";
      bytes.set(value, filled);
      filled += value.length;
    }
    if (filled !== size) throw "the host sent fewer bytes than it announced";
    return bytes;
  };

  // A write's body, sent by ticket; the host answers once the write is done.
  const upload = async (ticket, body) => {
    const response = await nativeFetch("/__bridge/" + ticket, { method: "POST", body });
    const text = await response.text();
    if (!response.ok) throw text;
    return parse(text);
  };

  // What an answer of the host resolves to, or throws.
  const outcome = async (answer, call) => {
    if (answer.ok !== true) throw answer.error;
    if (typeof answer.upload === "string") return outcome(await upload(answer.upload, call.body), call);
    if (typeof answer.download === "string") return download(answer.download);
    return answer.result === undefined ? null : answer.result;
  };

  apply(addEventListener, doc, [
    "quillmere:answer",
    (event) => {
      let answer;
      try {
        answer = parse(event.detail);
      } catch {
        return;
      }
      const call = answer !== null && typeof answer === "object" ? pending.get(answer.id) : undefined;
      if (call === undefined) return;
      pending.delete(answer.id);
      // Most answers settle here and now; only bodies take another trip.
      if (answer.ok === true && answer.upload === undefined && answer.download === undefined) {
        call.resolve(answer.result === undefined ? null : answer.result);
        return;
      }
      outcome(answer, call).then(call.resolve, (error) =>
        call.reject(typeof error === "string" ? error : NativeString(error)),
      );
    },
  ]);

  // Channels: the host numbers each message; early ones wait for their turn.
  const channels = new Map();
  let nextChannelId = 1;

  class Channel {
    constructor(onmessage) {
      this.id = nextChannelId++;
      this.onmessage = onmessage || (() => {});
      channels.set(this.id, { channel: this, next: 0, pending: new Map(), end: null });
    }
    toJSON() {
      return "__CHANNEL__:" + this.id;
    }
  }

  const deliver = (id, payload) => {
    const state = channels.get(id);
    if (!state) return;
    if (payload.end === true) state.end = payload.index;
    else state.pending.set(payload.index, payload.message);
    while (state.pending.has(state.next)) {
      const message = state.pending.get(state.next);
      state.pending.delete(state.next);
      state.next += 1;
      state.channel.onmessage(message);
    }
    if (state.end !== null && state.next === state.end) channels.delete(id);
  };

  const invoke = (command, args = {}, options = {}) =>
    new NativePromise((resolve, reject) => {
      const id = nextId++;
      const message = { id, cmd: NativeString(command), args: {}, headers: {} };
      let body;
      if (args instanceof NativeUint8Array || args instanceof NativeArrayBuffer) {
        body = args;
        message.upload = args.byteLength;
      } else if (args !== undefined && args !== null) {
        message.args = args;
      }
      for (const [name, value] of entries((options && options.headers) || {})) {
        message.headers[name] = NativeString(value);
      }
      let text;
      try {
        text = stringify(message);
      } catch (error) {
        reject("arguments cannot be sent to the host: " + NativeString(error));
        return;
      }
      pending.set(id, { resolve, reject, body });
      apply(dispatchEvent, doc, [new NativeCustomEvent("quillmere:request", { detail: text })]);
    });

  // Work the page does when its window closes (a reload runs none): the host
  // calls __closing before it unloads the page and waits, within a bound, for
  // the handlers, which run one after another in the order they were added.
  // A handler answering "stay" keeps the window open; the rest do not run.
  const closeHandlers = new Set();
  const onClose = (handler) => {
    closeHandlers.add(handler);
    return () => closeHandlers.delete(handler);
  };
  const closing = async () => {
    for (const handler of closeHandlers) {
      try {
        if ((await handler()) === "stay") return "stay";
      } catch (error) {
        console.error("A close handler failed:", error);
      }
    }
    return undefined;
  };

  defineProperty(window, "__QUILLMERE__", {
    value: freeze({ invoke, Channel, onClose, __deliver: deliver, __closing: closing }),
    writable: false,
    configurable: false,
  });

  const openExternalLinks = () => {
    apply(addEventListener, doc, [
      "click",
      (event) => {
        let element = event.target;
        while (element && element.tagName !== "A") element = element.parentElement;
        if (!element) return;
        const href = element.getAttribute("href") || "";
        if (element.target !== "_blank" || !/^(https?:\/\/|mailto:|tel:)/.test(href)) return;
        event.preventDefault();
        invoke("plugin:shell|open", { path: element.href || href }).catch((error) =>
          console.error("Could not open link:", error),
        );
      },
    ]);
  };
  if (doc.readyState === "interactive" || doc.readyState === "complete") openExternalLinks();
  else apply(addEventListener, doc, ["DOMContentLoaded", openExternalLinks]);
})();
