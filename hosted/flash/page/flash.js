// The page of the Flash items: one movie in the emulator, playing by itself
// with its sound, taking no script access, opening no address and reaching
// no network. Its values go to the program through the page title:
// "qmflash:width:height:rate:frames" once the movie has loaded,
// "qmflash:error" when it cannot load.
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

  function report() {
    var m = player && player.ruffle().metadata;
    if (!m) return;
    document.title = "qmflash:" + [m.width, m.height, m.frameRate, m.numFrames].join(":");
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
