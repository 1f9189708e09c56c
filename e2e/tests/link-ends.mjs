// Where the drawn links of a canvas end, against where its nodes' handles
// are drawn, in flow units, read in the page: a link starts at the outer
// side's middle of a source handle and ends at that of a target handle.

/**
 * Per drawn link (path matching `lineCss` inside `root`): the distance from
 * its start to the nearest source handle and from its end to the nearest
 * target handle. Resolves with { links, worst }.
 */
const LINK_END_GAPS = `
  const [root, lineCss] = arguments;
  const viewport = document.querySelector(root + ' .react-flow__viewport');
  const zoom = new DOMMatrix(getComputedStyle(viewport).transform).a;
  const origin = viewport.getBoundingClientRect();
  const toFlow = ([x, y]) => [(x - origin.left) / zoom, (y - origin.top) / zoom];
  const outerMiddle = (handle) => {
    const box = handle.getBoundingClientRect();
    const middle = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    const point = { top: [middle.x, box.top], bottom: [middle.x, box.bottom], left: [box.left, middle.y], right: [box.right, middle.y] }[handle.dataset.handlepos];
    return toFlow(point);
  };
  const handles = (type) => [...document.querySelectorAll(root + ' .react-flow__handle.' + type)].map(outerMiddle);
  const [sources, targets] = [handles('source'), handles('target')];
  const nearest = (points, [x, y]) => Math.min(...points.map(([px, py]) => Math.hypot(px - x, py - y)));
  const links = [...document.querySelectorAll(root + ' ' + lineCss)].map((path) => {
    const numbers = path.getAttribute('d').match(/-?[\\d.]+(?:e-?\\d+)?/g).map(Number);
    const start = numbers.slice(0, 2);
    const end = numbers.slice(-2);
    return { start: nearest(sources, start), end: nearest(targets, end) };
  });
  return { links: links.length, worst: Math.max(0, ...links.flatMap(({ start, end }) => [start, end])) };`;

/** How far, at worst, the drawn links end from their handles, in flow units; and how many were drawn. */
export function linkEndGaps(app, root, lineCss) {
  return app.run(LINK_END_GAPS, root, lineCss);
}
