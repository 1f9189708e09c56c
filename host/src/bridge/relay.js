// Runs in the bridge's own script world of the application's top frame, the
// only place the host's message handler exists. Page scripts share the
// document with it but none of its objects, so nothing they replace or wrap
// is ever called here. It forwards each message text bridge.js hands it and
// hands back the host's answer text.
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.quillmere;
  const answer = (text) => document.dispatchEvent(new CustomEvent("quillmere:answer", { detail: text }));
  // Only reached if the host could not answer at all; the id is read from the
  // message so the page's call still settles.
  const failed = (text, error) => {
    let id = null;
    try {
      id = JSON.parse(text).id;
    } catch {
      // a message that is not JSON has no call waiting for it
    }
    answer(JSON.stringify({ id, ok: false, error: "the host did not answer: " + String(error) }));
  };
  document.addEventListener("quillmere:request", (event) => {
    const text = event.detail;
    if (typeof text !== "string") return;
    handler.postMessage(text).then(answer, (error) => failed(text, error));
  });
})();
