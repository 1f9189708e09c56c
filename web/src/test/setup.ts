import { configure } from '@testing-library/react';

// findBy…/waitFor give up after one second by default. A screen that mounts
// the rich-text editor or loads its chunk can take longer on a shared
// two-core machine; waiting longer changes nothing for a test that passes.
configure({ asyncUtilTimeout: 5_000 });

// jsdom lays nothing out and has no scrollIntoView; screens that scroll a
// match or a new row into view call it.
if (typeof Element !== 'undefined' && !Element.prototype.scrollIntoView) Element.prototype.scrollIntoView = () => {};
