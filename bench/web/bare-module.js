// The bare page's Module: its canvas, and the moment of its first frame.
var Module = {
  canvas: document.getElementById('canvas'),
  onFirstFrame: function () { Module.firstFrameMs = performance.now(); },
};
