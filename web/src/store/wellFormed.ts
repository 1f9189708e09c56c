// Text the bridge can carry. A lone UTF-16 surrogate (half of a pair, left
// by a cut, a paste or an input method) has no UTF-8 form: the host refuses
// the whole command, so a text holding one could never be saved again.

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** The text with each lone surrogate replaced by U+FFFD; well-formed text comes back as it is. */
export function wellFormed(text: string): string {
  // The engine's own check is far quicker than the pattern's look-behind on
  // long texts (a whole library in a restore), and almost every text passes.
  const native = text as { isWellFormed?: () => boolean };
  if (native.isWellFormed?.() === true) return text;
  return text.replace(LONE_SURROGATE, '\uFFFD');
}
