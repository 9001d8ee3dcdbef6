// Runs inside the game's script before its main. The per-user folder (/data:
// the preference store and key file) lives in the browser's IndexedDB: read
// back before main starts, and copied there after every file the game
// writes (Module.arenaPersist, called by the game).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("arena-data");
  FS.syncfs(true, function (err) {
    if (err) console.warn("arena: the browser's storage could not be read (" + err + "); starting empty");
    removeRunDependency("arena-data");
  });
});

(function () {
  var running = false, again = false;
  // One copy at a time; a write during a copy is copied right after it.
  Module.arenaPersist = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.warn("arena: the browser's storage could not be written (" + err + ")");
      if (again) { again = false; Module.arenaPersist(); }
    });
  };
})();
