// The page of the Flash items: one movie in the emulator, playing by itself
// with its sound, taking no script access, opening no address and reaching
// no network. Its values go to the program through the page title:
// "qmflash:width:height:rate:frames" once the movie has loaded, the same
// with ":shown" once its first picture is drawn, "qmflash:error" when it
// cannot load.
(function () {
  "use strict";
  var query = new URLSearchParams(location.search);
  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {
    polyfills: false,
    autoplay: "on",
    unmuteOverlay: "hidden",
    splashScreen: false,
    contextMenu: "off",
    menu: false,
    letterbox: "off",
    allowScriptAccess: false,
    allowNetworking: "none",
    openUrlMode: "deny",
    allowFullscreen: false,
    upgradeToHttps: false,
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    logLevel: "error",
    socketProxy: [],
    fontSources: []
  };

  var player = null;

  function config() {
    var c = { url: query.get("movie") };
    var bg = query.get("bg");
    if (bg) c.backgroundColor = bg;
    var rate = parseFloat(query.get("rate") || "0");
    if (rate > 0) c.frameRate = rate;
    return c;
  }

  // The emulator's drawing surface, once it has made one.
  function surface() {
    var root = player && player.shadowRoot;
    var box = root && root.getElementById("container");
    var canvas = box && box.querySelector("canvas");
    return canvas && canvas.width > 0 && canvas.height > 0;
  }

  // The movie's values at once, and ":shown" after them once its first
  // picture has been drawn: the emulator draws the first frame one frame
  // time after it has its drawing surface (before that it shows the
  // background colour); two display frames after that frame time it is
  // on the screen. Three seconds without a surface count as drawn.
  function report() {
    var m = player && player.ruffle().metadata;
    if (!m) return;
    var title = "qmflash:" + [m.width, m.height, m.frameRate, m.numFrames].join(":");
    document.title = title;
    var rate = parseFloat(query.get("rate") || "0") || m.frameRate;
    var frameMs = 1000 / Math.min(Math.max(rate, 1), 120);
    var since = performance.now(), frames = 2;
    function shown() {
      if (document.title !== title) return; // another movie, or loaded again
      if (frames-- > 0) return requestAnimationFrame(shown);
      document.title = title + ":shown";
    }
    (function waitSurface() {
      if (document.title !== title) return;
      if (!surface() && performance.now() - since < 3000) return requestAnimationFrame(waitSurface);
      setTimeout(function () { requestAnimationFrame(shown); }, frameMs);
    })();
  }

  function failed() {
    document.title = "qmflash:error";
  }

  function load() {
    player.ruffle().load(config()).catch(failed);
  }

  function start() {
    var ruffle = window.RufflePlayer.newest();
    player = ruffle.createPlayer();
    // A paused movie keeps its picture: no play button, no unmute or splash
    // screen over it.
    var style = document.createElement("style");
    style.textContent = "#play-button, #unmute-overlay, #splash-screen { display: none !important; }";
    player.shadowRoot.appendChild(style);
    player.addEventListener("loadedmetadata", report);
    document.body.appendChild(player);
    load();
  }

  window.qmFlash = {
    play: function () { if (player) player.ruffle().resume(); },
    pause: function () { if (player) player.ruffle().suspend(); },
    reload: function () { if (player) load(); }
  };

  if (document.readyState === "loading")
    document.addEventListener("DOMContentLoaded", start);
  else
    window.addEventListener("load", start);
})();
