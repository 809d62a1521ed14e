// Runs in the page before the game's main (emcc --pre-js).

// The persistent data folders live under /persistent (engine/browser_storage.h), kept in IndexedDB: its copy
// is read back before main runs, so the game starts on what it stored last time. The reading starts as soon
// as the script has run (preInit), while the WebAssembly still compiles, and not after it (preRun).
Module.preInit = [].concat(Module.preInit || [], function () {
  var root = '/persistent';
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  addRunDependency('persistent-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('the stored data could not be read back from IndexedDB: ' + error);
    removeRunDependency('persistent-data');
  });
});

// The larger media and fonts come in packs that are fetched only when the game first asks for one of their files
// (engine/io/files_on_demand.h), and are then written where the game looks for them. The page's index
// (Module.packIndex, from publish.js) says which files each pack holds, how long each is and in which
// folder they go; a pack is its files' bytes one after another. A fetch that fails is logged and tried
// again a little later, for as long as the page is open: the screen that waits for it goes on waiting.
Module.filePacks = (function (index) {
  var packOf = new Map();  // a held-back file's path -> its pack
  (index || []).forEach(function (pack) {
    pack.files.forEach(function (entry) { packOf.set(pack.folder + entry[0], pack); });
  });

  function unpack(pack, bytes) {
    var expected = pack.files.reduce(function (sum, entry) { return sum + entry[1]; }, 0);
    if (bytes.length !== expected) throw new Error(bytes.length + ' bytes where ' + expected + ' were due');
    var at = 0;
    pack.files.forEach(function (entry) {
      var file = pack.folder + entry[0];
      FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
      FS.writeFile(file, bytes.subarray(at, at + entry[1]));
      at += entry[1];
      packOf.delete(file);
    });
  }

  function fetchPack(pack, attempt) {
    fetch(pack.file).then(function (answer) {
      if (!answer.ok) throw new Error('status ' + answer.status);
      return answer.arrayBuffer();
    }).then(function (buffer) {
      unpack(pack, new Uint8Array(buffer));
    }).catch(function (error) {
      var seconds = Math.min(30, Math.pow(2, attempt));
      console.warn('the pack ' + pack.name + ' did not come (' + error + '); asking again in ' + seconds + ' s');
      setTimeout(function () { fetchPack(pack, attempt + 1); }, seconds * 1000);
    });
  }

  return {
    heldBack: function (file) { return packOf.has(file); },
    askFor: function (file) {
      var pack = packOf.get(file);
      if (!pack || pack.asked) return;
      pack.asked = true;
      fetchPack(pack, 0);
    },
  };
})(Module.packIndex);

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
