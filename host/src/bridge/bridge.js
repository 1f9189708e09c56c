// Injected into the application's own pages before any of their scripts.
// Defines window.__QUILLMERE__, the page's one way to reach the host, and
// hands target="_blank" links to the system's browser or mail program.
(() => {
  "use strict";
  const token = "@BRIDGE_TOKEN@";
  const handler = window.webkit.messageHandlers.quillmere;

  const toBase64 = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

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

  const invoke = async (command, args = {}, options = {}) => {
    let argsText;
    let body = null;
    if (args instanceof Uint8Array || args instanceof ArrayBuffer) {
      body = toBase64(args instanceof Uint8Array ? args : new Uint8Array(args));
      argsText = "{}";
    } else {
      try {
        argsText = JSON.stringify(args === undefined ? {} : args);
      } catch (error) {
        throw "arguments cannot be sent to the host: " + String(error);
      }
    }
    const headers = {};
    for (const [name, value] of Object.entries((options && options.headers) || {})) {
      headers[name] = String(value);
    }
    const answer = JSON.parse(
      await handler.postMessage(JSON.stringify({ token, cmd: String(command), args: argsText, body, headers })),
    );
    if (!answer.ok) throw answer.error;
    return answer.bytes !== undefined ? fromBase64(answer.bytes) : answer.result;
  };

  Object.defineProperty(window, "__QUILLMERE__", {
    value: Object.freeze({ invoke, Channel, __deliver: deliver }),
    writable: false,
    configurable: false,
  });

  const openExternalLinks = () => {
    document.addEventListener("click", (event) => {
      let element = event.target;
      while (element && element.tagName !== "A") element = element.parentElement;
      if (!element) return;
      const href = element.getAttribute("href") || "";
      if (element.target !== "_blank" || !/^(https?:\/\/|mailto:|tel:)/.test(href)) return;
      event.preventDefault();
      invoke("plugin:shell|open", { path: element.href || href }).catch((error) =>
        console.error("Could not open link:", error),
      );
    });
  };
  if (document.readyState === "interactive" || document.readyState === "complete") openExternalLinks();
  else document.addEventListener("DOMContentLoaded", openExternalLinks);
})();
