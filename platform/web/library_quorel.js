// The engine's calls into JavaScript. In the browser the player page puts its
// user interface at Module.quorelUi (player/engine_ui.js); in node there is none.
mergeInto(LibraryManager.library, {
  // /dev/random and /dev/urandom, made at start, find their source at their first
  // read: node loads its crypto module (and streams) for it, which takes milliseconds.
  $getRandomDevice: function() {
    var device;
    return function() {
      if (!device) {
        if (typeof crypto == 'object' && typeof crypto.getRandomValues == 'function') {
          var buffer = new Uint8Array(1);
          device = function() { crypto.getRandomValues(buffer); return buffer[0]; };
        } else {
          var nodeCrypto = require('crypto');
          device = function() { return nodeCrypto.randomBytes(1)[0]; };
        }
      }
      return device();
    };
  },
  quorel_js_program_folder: function() {
    var folder = (typeof __dirname !== 'undefined') ? __dirname : '';
    return allocateUTF8(folder.endsWith('/') ? folder : folder + '/');
  },
  quorel_js_set_caption: function(caption) {
    Module.quorelUi.setCaption(UTF8ToString(caption));
  },
  quorel_js_message_box: function(style, title, text) {
    return Asyncify.handleAsync(function() {
      return Module.quorelUi.messageBox(style, UTF8ToString(title), UTF8ToString(text));
    });
  },
  quorel_js_input_box: function(prompt, initial) {
    return Asyncify.handleAsync(function() {
      return Module.quorelUi.inputBox(UTF8ToString(prompt), UTF8ToString(initial)).then(function(answer) {
        return answer === null ? 0 : allocateUTF8(answer);
      });
    });
  },
  quorel_js_file_dialog: function(save, filter, folder) {
    return Asyncify.handleAsync(function() {
      return Module.quorelUi.fileDialog(save !== 0, UTF8ToString(filter), UTF8ToString(folder)).then(function(path) {
        return allocateUTF8(path || '');
      });
    });
  },
  quorel_js_yield: function(ms) {
    return Asyncify.handleAsync(function() { return Module.quorelUi.turn(ms); });
  },
  quorel_js_key_state: function(key) {
    return Module.quorelUi.keyState(key);
  },
  quorel_js_mouse: function(px, py) {
    var at = Module.quorelUi.takeMouse();
    if (!at) return 0;
    HEAPF64[px >> 3] = at[0];
    HEAPF64[py >> 3] = at[1];
    return 1;
  },
  // Resumes once the page has stored the file (and any other committed before it).
  quorel_js_file_committed: function(path) {
    return Asyncify.handleAsync(function() {
      var ui = Module.quorelUi;
      return ui.fileCommitted ? ui.fileCommitted(UTF8ToString(path)) : Promise.resolve();
    });
  },
  quorel_js_game_ended: function(status) {
    Module.quorelUi.gameEnded(status);
  },
  quorel_js_present: function(pixels, width, height) {
    Module.quorelUi.present(pixels, width, height);
  },
  quorel_js_font_ready: function(family, character) {
    return Module.quorelUi.fontReady(UTF8ToString(family), character) ? 1 : 0;
  },
  quorel_js_load_font: function(family, character) {
    return Asyncify.handleAsync(function() { return Module.quorelUi.loadFont(UTF8ToString(family), character); });
  },
  quorel_js_font_metrics: function(family, pixels, bold, italic, out) {
    var m = Module.quorelUi.fontMetrics(UTF8ToString(family), pixels, bold !== 0, italic !== 0);
    HEAP32[out >> 2] = m[0];
    HEAP32[(out >> 2) + 1] = m[1];
  },
  // [left, top, width, height, advance, mask...] as ints the caller frees.
  quorel_js_glyph__deps: ["malloc"],
  quorel_js_glyph: function(family, pixels, bold, italic, character) {
    var g = Module.quorelUi.glyph(UTF8ToString(family), pixels, bold !== 0, italic !== 0, character);
    var p = _malloc(g.length * 4);
    if (!p) return 0;
    HEAP32.set(g, p >> 2);
    return p;
  },
  quorel_js_play_music: function(bytes, length) {
    return Module.quorelUi.sound.playMusic(HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
  },
  quorel_js_stop_music: function() {
    Module.quorelUi.sound.stopMusic();
  },
  quorel_js_music_stopped: function() {
    return Module.quorelUi.sound.musicStopped() ? 1 : 0;
  },
  quorel_js_play_effect: function(bytes, length) {
    Module.quorelUi.sound.playEffect(HEAPU8.slice(bytes, bytes + length));
  },
});
