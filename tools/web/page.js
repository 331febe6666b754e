// The page's side of the browser build, run before the game's module starts (emcc --pre-js):
// - the query string becomes the game's command line ("?bot&levels=2" is "--bot --levels 2");
// - /data is mounted on the browser's persistent storage (IndexedDB) and loaded before main
//   runs, so the progress store opens what the last visit saved; the browser is asked to keep
//   that storage under pressure too;
// - remote_settings.json beside the page, when the server has one, is copied to
//   /remote_settings.json for the game to read;
// - hiding the page (another tab, the phone's home screen, closing) pauses the game and writes
//   the store; showing it again resumes.
(function () {
  var args = [];
  new URLSearchParams(window.location.search).forEach(function (value, key) {
    args.push('--' + key);
    if (value !== '') args.push(value);
  });
  Module['arguments'] = args;

  // Ask the browser to keep the saved progress when it runs short of space (it may say no; the
  // storage is then kept as long as the browser keeps any site's).
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});

  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('tolvane-storage');
    FS.syncfs(true, function (err) {
      if (err) console.error('progress store: the browser\'s storage could not be read: ' + err);
      else Module['tolvaneStorageLoaded'] = true;
      removeRunDependency('tolvane-storage');
    });
    addRunDependency('tolvane-remote');
    fetch('remote_settings.json', { cache: 'no-store' })
      .then(function (r) { return r.ok ? r.text() : null; })
      .then(function (text) { if (text !== null) FS.writeFile('/remote_settings.json', text); })
      .catch(function () {})
      .then(function () { removeRunDependency('tolvane-remote'); });
  }]);

  function pause(hidden) {
    if (Module['calledRun'] && Module['_tolvane_web_pause']) Module['_tolvane_web_pause'](hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () { pause(document.hidden); });
  window.addEventListener('pagehide', function () { pause(true); });
})();
