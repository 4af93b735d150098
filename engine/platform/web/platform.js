// The browser half of the game's platform layer; PlatformWeb.cpp, beside it, is the other half.
// Loaded before the game (emcc --pre-js): it mounts the data folder on IndexedDB and reads it back
// before main(), and keeps what the game asks the browser for: the back button's presses (through
// a history entry of the page's own), the safe area's insets, the wake lock, the copy of the data
// folder to storage, full screen on the title's first tap, and the test handle window.pretendPlay.
Module.pp = (function () {
  var pp = {
    dataDir: '/home/web_user/.local/share/pretend-play',  // the settings' folder by default
    scene: '',
    firstFrameAt: 0,     // performance.now() of the first drawn frame
    frames: 0,           // frames run, and the milliseconds the game's code took in them
    frameWorkMs: 0,
    backPresses: 0,
    leaving: false,
    fullscreenTried: false,
  };

  // ---- storage: the data folder lives in IndexedDB ------------------------------------------
  var syncing = false, syncAgain = false;
  pp.syncs = 0;  // copies to storage finished
  pp.storageBusy = function () { return syncing; };
  pp.persist = function () {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      pp.syncs++;
      if (err) console.warn('pretend-play: storage not written', err);
      if (syncAgain) { syncAgain = false; pp.persist(); }
    });
  };
  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    ENV.PP_CONTENT_DIR = '/content';  // where the build packed content/
    FS.mkdirTree(pp.dataDir);
    FS.mount(IDBFS, {}, pp.dataDir);
    addRunDependency('pretend-play-storage');
    FS.syncfs(true, function (err) {
      if (err) console.warn('pretend-play: storage not read', err);
      removeRunDependency('pretend-play-storage');
    });
  });
  function hidden() {
    if (Module.calledRun && Module._pp_web_hidden) Module._pp_web_hidden();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
    else if (wakeWanted) requestWakeLock();  // the browser drops the lock with the page
  });
  window.addEventListener('pagehide', hidden);

  // ---- the back button: a history entry of the game's own, put back after each press --------
  function enterGameEntry() {
    var s = history.state;
    if (s && s.pretendPlay === 'game') return;  // a reload: the entries are there
    history.replaceState({ pretendPlay: 'base' }, '');
    history.pushState({ pretendPlay: 'game' }, '');
  }
  window.addEventListener('popstate', function (e) {
    var s = e.state && e.state.pretendPlay;
    if (pp.leaving) { history.back(); return; }
    if (s === 'base') {
      pp.backPresses++;
      history.pushState({ pretendPlay: 'game' }, '');
    }
  });
  pp.takeBackPresses = function () { var n = pp.backPresses; pp.backPresses = 0; return n; };
  // The game ended (its own "leave the game?"): back to the page before, else the page's goodbye.
  pp.leave = function () {
    pp.leaving = true;
    history.go(-2);
    setTimeout(function () { if (Module.onLeave) Module.onLeave(); }, 400);
  };

  // ---- the safe area: env(safe-area-inset-*) measured on a probe element ---------------------
  var probe = null, insets = null;
  function measure() {
    if (!probe) {
      probe = document.createElement('div');
      probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
        'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(probe);
    }
    var cs = getComputedStyle(probe);
    insets = { left: parseFloat(cs.paddingLeft) || 0, right: parseFloat(cs.paddingRight) || 0,
               top: parseFloat(cs.paddingTop) || 0, bottom: parseFloat(cs.paddingBottom) || 0 };
  }
  window.addEventListener('resize', function () { insets = null; });
  window.addEventListener('orientationchange', function () { insets = null; });
  pp.insets = function () { if (!insets) measure(); return insets; };

  // ---- keeping the screen awake, where there is a wake lock ---------------------------------
  var wakeWanted = false, wakeLock = null;
  function requestWakeLock() {
    if (!('wakeLock' in navigator) || document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then(function (l) {
      if (!wakeWanted) { l.release(); return; }
      wakeLock = l;
    }).catch(function () {});
  }
  pp.keepAwake = function (on) {
    wakeWanted = !!on;
    if (wakeWanted) { if (!wakeLock) requestWakeLock(); }
    else if (wakeLock) { wakeLock.release().catch(function () {}); wakeLock = null; }
  };

  // ---- full screen on the first tap of the title (a tap is what lets a page ask) -------------
  function firstTap() {
    if (pp.fullscreenTried || pp.scene !== 'Start' || Module.noFullscreen) return;
    pp.fullscreenTried = true;
    var el = document.documentElement;
    var ask = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!ask) return;
    try {
      var p = ask.call(el, { navigationUI: 'hide' });
      if (p && p.then) p.then(function () {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      }).catch(function () {});
    } catch (e) {}
  }
  window.addEventListener('pointerup', firstTap, true);
  window.addEventListener('touchend', firstTap, true);

  // ---- the page's arguments: ?scene=NAME starts there ----------------------------------------
  var args = [];
  var scene = new URLSearchParams(location.search).get('scene');
  if (scene && /^[A-Za-z0-9_]{1,64}$/.test(scene)) args.push('--scene', scene);
  Module.arguments = args;

  Module.postRun = [].concat(Module.postRun || []);
  Module.postRun.push(enterGameEntry);

  // ---- the test handle -----------------------------------------------------------------------
  window.pretendPlay = {
    dump: function () { return UTF8ToString(Module._pp_web_dump()); },
    scene: function () { return pp.scene; },
    uiRect: function (path) {
      var p = allocateUTF8(path);
      try { return JSON.parse(UTF8ToString(Module._pp_web_ui_rect(p))); } finally { _free(p); }
    },
    worldToPage: function (x, y) { return JSON.parse(UTF8ToString(Module._pp_web_world_to_page(x, y))); },
    firstFrameAt: function () { return pp.firstFrameAt; },
    framesDrawn: function () { return pp.framesDrawn || 0; },
    frameWork: function () { return { frames: pp.frames, ms: pp.frameWorkMs }; },
    // The data folder: a file's text as the game wrote it, and whether a copy to storage is running.
    storedFile: function (name) {
      try { return FS.readFile(pp.dataDir + '/' + name, { encoding: 'utf8' }); } catch (e) { return null; }
    },
    storage: function () { return { busy: pp.storageBusy(), syncs: pp.syncs }; },
    renderer: function () {
      var gl = Module.ctx;
      if (!gl) return null;
      var info = gl.getExtension('WEBGL_debug_renderer_info');
      return gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || null;
    },
  };
  return pp;
})();
