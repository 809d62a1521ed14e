// Runs in the page before the game's main (emcc --pre-js).

// The persistent data folders live under /persistent (engine/browser_storage.h), kept in IndexedDB: its copy
// is read back before main runs, so the game starts on what it stored last time.
Module.preRun = [].concat(Module.preRun || [], function () {
  var root = '/persistent';
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  addRunDependency('persistent-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('the stored data could not be read back from IndexedDB: ' + error);
    removeRunDependency('persistent-data');
  });
});

// Files the site serves but leaves out of the first download, by name (the page's Module.filesOnDemand,
// which publish.js fills in): the game asks for one the first time it needs it (engine/io/files_on_demand.h),
// and once fetched it is written at the path the game reads it from. One that does not come stays missing,
// as it was, with a line in the console.
function nameOnDemand(path) { return path.slice(path.lastIndexOf('/') + 1); }
Module.offersFileOnDemand = function (path) {
  return !!(Module.filesOnDemand && Module.filesOnDemand[nameOnDemand(path)]);
};
Module.fetchFileOnDemand = function (path) {
  fetch(Module.filesOnDemand[nameOnDemand(path)]).then(function (answer) {
    if (!answer.ok) throw new Error('HTTP status ' + answer.status);
    return answer.arrayBuffer();
  }).then(function (bytes) {
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    FS.writeFile(path, new Uint8Array(bytes));
  }).catch(function (error) {
    console.warn('the file ' + path + ' did not come: ' + error);
  });
};

// Browsers let a page make sound only from a tap (its end, on a phone), a click or a key. Emscripten's own
// resume listens to the start of a touch, which phones do not count: the sound is resumed on each of those.
// A phone's lock screen suspends it too ("interrupted" on some): it is resumed when the page shows again.
function resumeSound() {
  var context = Module.SDL2 && Module.SDL2.audioContext;
  if (context && context.state !== 'running' && context.state !== 'closed') context.resume();
}
['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (name) {
  document.addEventListener(name, resumeSound, true);
});
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'visible') resumeSound();
});

// What a test of the page may ask (the engine's script selectors and properties), and where on the page an
// object of the canvas is: window.engineTestHook, there only when the test set window.engineTestHookWanted
// before the page's scripts ran, so a published page offers nothing of the kind.
if (window.engineTestHookWanted) window.engineTestHook = {
  property: function (selector, property) {
    return Module.ccall('engine_test_property', 'string', ['string', 'string'], [selector, property]);
  },
  dump: function (selector) {
    var text = Module.ccall('engine_test_dump', 'string', ['string'], [selector]);
    return text ? JSON.parse(text) : null;
  },
  // Page coordinates (CSS pixels) of a point of the canvas (canvas units, origin at the middle, y up), as
  // the letterboxed picture on the page shows it.
  pagePoint: function (x, y) {
    var width = Module.ccall('engine_test_canvas_width', 'number', [], []);
    var height = Module.ccall('engine_test_canvas_height', 'number', [], []);
    var box = Module.canvas.getBoundingClientRect();
    var scale = Math.min(box.width / width, box.height / height);
    return {
      x: box.left + (box.width - width * scale) / 2 + (x + width / 2) * scale,
      y: box.top + (box.height - height * scale) / 2 + (height / 2 - y) * scale,
    };
  },
  // The page coordinates of the middle of an object's rectangle, or null when there is no such object.
  pagePointOf: function (selector) {
    var at = this.property(selector, 'middle');
    if (!at) return null;
    var xy = at.split(',').map(Number);
    return this.pagePoint(xy[0], xy[1]);
  },
};
