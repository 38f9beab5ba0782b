#include "platform/RKSysFlashMovie.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "platform/RKSysClock.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysWebEngine.h"
#include "platform/RKSysFlashSound.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysWebView.h"

namespace {

// The header's rectangle, rate and count fit in these bytes after the
// eight of the file header (a rectangle is at most 17 bytes).
constexpr size_t kHeaderBytes = 32;
constexpr size_t kMaxMovieSize = size_t(256) << 20;
// Real seconds from the page's writing to a movie's first frame (Ruffle
// loads from local files: the page's and its own start and the movie's
// decoding, which on a loaded machine has taken over 10 s). Below the
// engine's 20 s bound, so that a load that never ends takes the stop path
// first. RK_FLASH_LOAD_BOUND (seconds) sets it otherwise.
constexpr int kLoadBoundSeconds = 18;

// Ruffle's starts a page makes before a movie fails (see the page's
// "broke"). RK_FLASH_TEST_START_TRAP=1 (tests only) makes the first trap.
constexpr int kStartAttempts = 2;

int LoadBoundSeconds()
{
    return RKWebEngineFlashLoadBound(kLoadBoundSeconds);
}

// The page's Date.now() clock.
long long WallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool ExistsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool WriteWhole(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

int32_t SignedBits(const uint8_t* p, size_t size, size_t& bit, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) {
        const size_t byte = bit >> 3;
        const uint32_t b = byte < size ? (p[byte] >> (7 - (bit & 7))) & 1u : 0u;
        v = v << 1 | b;
    }
    if (n > 0 && n < 32 && (v >> (n - 1)) & 1u)
        v |= ~0u << n;
    return int32_t(v);
}

// The page's clock on the virtual clock: animation frames and the time
// come only from rkStep, before Ruffle starts.
// The page's clock on the virtual clock: Ruffle's animation frames come at
// the engine's pace, but the time they and performance.now tell is the
// player's, moved only by rkStep; so frames run only when the player's time
// moves, and each step's frames are drawn before its settling ends.
const char* kVirtualClock = R"(
(function () {
  var now = 0, offset = 0, delivered = 0;
  var native = window.requestAnimationFrame.bind(window);
  Object.defineProperty(performance, 'now', { value: function () { return now; }, configurable: true });
  window.requestAnimationFrame = function (f) { return native(function () { ++delivered; f(now); }); };
  window.rkDelivered = function () { return delivered; };
  // Time 0 of the movie is one frame period on, once its first frame ran.
  window.rkStart = function (period) { offset = period; now = period; };
  window.rkStep = function (ms) { if (ms + offset > now) now = ms + offset; if (window.rkAudioTick) window.rkAudioTick(); };
})();
)";

// Web audio for Ruffle, whose own mixer fills stereo buffers of its sample
// rate and plays them back to back, starting the next when one ends: the
// page's context keeps time by performance.now (the player's clock when
// that is virtual) and hands every started buffer's samples, with how far
// ahead of now it starts, to the player, which mixes them. So the movie's
// sound goes into the player's mix, never to a device of the engine's own.
const char* kAudio = R"(
(function () {
  var post = function (t) { try { window.webkit.messageHandlers.rk.postMessage(t); } catch (e) {} };
  var contexts = [];
  var clock = function () { return performance.now() / 1000; };
  function Buffer(channels, length, rate) {
    this.numberOfChannels = channels; this.length = length; this.sampleRate = rate; this.duration = length / rate;
    this.data = [];
    for (var c = 0; c < channels; ++c) this.data.push(new Float32Array(length));
  }
  Buffer.prototype.getChannelData = function (c) { return this.data[c]; };
  Buffer.prototype.copyToChannel = function (from, c, at) { at = at | 0; this.data[c].set(from.subarray(0, Math.max(0, this.length - at)), at); };
  Buffer.prototype.copyFromChannel = function (to, c, at) { at = at | 0; to.set(this.data[c].subarray(at, at + to.length)); };
  var node = { connect: function (n) { return n; }, disconnect: function () {} };
  function Source(context) { this.context = context; this.buffer = null; this.onended = null; this.loop = false; this.end = -1; this.playbackRate = { value: 1 }; }
  Source.prototype.connect = node.connect;
  Source.prototype.disconnect = node.disconnect;
  Source.prototype.addEventListener = function (kind, f) { if (kind === 'ended') this.onended = f; };
  Source.prototype.stop = function () { var at = this.context.sources.indexOf(this); if (at >= 0) this.context.sources.splice(at, 1); };
  Source.prototype.start = function (when, offset) {
    var c = this.context, b = this.buffer;
    if (!b || c.state === 'closed') return;
    var now = c.time();
    var from = Math.min(b.length, Math.max(0, Math.round((offset || 0) * b.sampleRate)));
    var at = Math.max(when || 0, c.currentTime);
    this.end = at + (b.length - from) / b.sampleRate;
    c.sources.push(this);
    send(at - now, b, from);
  };
  function send(ahead, b, from) {
    var n = b.length - from, left = b.getChannelData(0), right = b.numberOfChannels > 1 ? b.getChannelData(1) : left;
    var head = 'sound\n' + Math.round(ahead * 1e6) + ' ' + b.sampleRate + ' ' + n + '\n';
    var bytes = new Uint8Array(n * 4), view = new DataView(bytes.buffer), loud = false;
    for (var i = 0; i < n; ++i) {
      var l = Math.max(-32768, Math.min(32767, Math.round(left[from + i] * 32767)));
      var r = Math.max(-32768, Math.min(32767, Math.round(right[from + i] * 32767)));
      if (l || r) loud = true;
      view.setInt16(i * 4, l, true); view.setInt16(i * 4 + 2, r, true);
    }
    if (!loud) { post(head); return; }
    var text = '';
    for (var k = 0; k < bytes.length; k += 8190) text += String.fromCharCode.apply(null, bytes.subarray(k, k + 8190));
    post(head + btoa(text));
  }
  function Context() {
    this.sampleRate = 44100; this.state = 'running'; this.sources = []; this.told = null;
    this.held = 0; this.stoppedAt = 0; this.stoppedClock = 0; this.onstatechange = null;
    this.baseLatency = 0; this.outputLatency = 0;
    this.destination = { channelCount: 2, maxChannelCount: 2, connect: node.connect, disconnect: node.disconnect };
    this.listener = {};
    contexts.push(this);
  }
  Context.prototype.time = function () { return this.state === 'running' ? clock() - this.held : this.stoppedAt; };
  Object.defineProperty(Context.prototype, 'currentTime', { get: function () { return this.told !== null ? this.told : this.time(); } });
  Context.prototype.createBuffer = function (channels, length, rate) { return new Buffer(channels, length, rate); };
  Context.prototype.createBufferSource = function () { return new Source(this); };
  Context.prototype.createGain = function () { return { gain: { value: 1, setValueAtTime: function () {} }, connect: node.connect, disconnect: node.disconnect }; };
  Context.prototype.addEventListener = function () {};
  Context.prototype.removeEventListener = function () {};
  var changed = function (c, state) {
    if (c.state === state || c.state === 'closed') return;
    if (state === 'running') c.held += clock() - c.stoppedClock; else { c.stoppedAt = c.time(); c.stoppedClock = clock(); }
    c.state = state;
    if (c.onstatechange) try { c.onstatechange({ target: c }); } catch (e) {}
  };
  Context.prototype.suspend = function () { changed(this, 'suspended'); return Promise.resolve(); };
  Context.prototype.resume = function () { changed(this, 'running'); return Promise.resolve(); };
  Context.prototype.close = function () { this.sources = []; this.state = 'closed'; return Promise.resolve(); };
  // Buffers that have ended, in order, each told at its own end time, so
  // the next one starts where the last one stops however far time jumped.
  window.rkAudioTick = function () {
    contexts.forEach(function (c) {
      while (c.state === 'running') {
        var t = c.time(), first = null;
        c.sources.forEach(function (s) { if (s.end <= t && (!first || s.end < first.end)) first = s; });
        if (!first) break;
        c.sources.splice(c.sources.indexOf(first), 1);
        c.told = first.end;
        try { if (first.onended) first.onended({ target: first }); } catch (e) {} finally { c.told = null; }
      }
    });
  };
  window.AudioContext = Context;
  window.webkitAudioContext = Context;
  if (!window.rkStep) setInterval(window.rkAudioTick, 10);
})();
)";

const char* kPage = R"(
(function () {
  var root = document.documentElement;
  var post = function (t) { try { window.webkit.messageHandlers.rk.postMessage(t); } catch (e) {} };
  var settled = false;
  var done = function () { if (!settled) { settled = true; root.removeAttribute('data-rk-busy'); } };
  var fail = function (why) { post('failed\n' + why); done(); };
  // The page's attempt at starting Ruffle: a start that broke is made again
  // in a fresh page, within the same bound.
  var attempt = Number((/[?&]attempt=(\d+)/.exec(location.search) || [0, 1])[1]);
  var told = false, loaded = false, hold = false;
  // Ruffle's WebAssembly sometimes traps in its own start, now and then and
  // with the same files (seen as an out-of-bounds access while Ruffle reads
  // its built-in classes, before the movie is asked for); that instance is
  // dead and its load never ends. Before the movie showed, Ruffle starts again in a
  // fresh page, once; a second trap fails the movie at once.
  var broke = function (error) {
    if (told || !(error instanceof WebAssembly.RuntimeError)) return;
    told = true;
    var why = 'Ruffle stopped while starting (' + String(error.message || error) + ')';
    if (attempt >= START_ATTEMPTS) { fail(why); return; }
    post('note\n' + why + '; starting it again');
    location.replace('index.html?attempt=' + (attempt + 1));
  };
  // Ruffle goes on past the others (no sound device, say): traced only.
  window.addEventListener('error', function (e) { post('note\n' + String(e.message || e)); broke(e.error); });
  window.addEventListener('unhandledrejection', function (e) { post('note\n' + String(e.reason)); broke(e.reason); });
  // How far the load came, told when the bound ends it: Ruffle reads and
  // compiles its WebAssembly, starts, asks for the movie, reads it, draws
  // its first frame.
  var stage = 'Ruffle had not asked for its WebAssembly';
  var trapped = !(START_TRAP && attempt === 1);
  var started = function (made) {
    stage = 'Ruffle was starting';
    if (trapped || !made || !made.instance) return made;
    // Test only: the first call into Ruffle's WebAssembly from its task
    // queue traps, as the fault above does.
    var exports = {};
    Object.keys(made.instance.exports).forEach(function (name) {
      var real = made.instance.exports[name];
      exports[name] = typeof real !== 'function' || name.indexOf('JsError') < 0 ? real : function () {
        if (!trapped) { trapped = true; throw new WebAssembly.RuntimeError('Out of bounds memory access'); }
        return real.apply(this, arguments);
      };
    });
    return { module: made.module, instance: { exports: exports } };
  };
  ['instantiate', 'instantiateStreaming'].forEach(function (name) {
    var real = WebAssembly[name];
    if (real) WebAssembly[name] = function () {
      stage = 'Ruffle was compiling its WebAssembly';
      return real.apply(WebAssembly, arguments).then(started);
    };
  });
  var fetched = window.fetch;
  window.fetch = function (what) {
    var address = String(what && what.url || what), movie = address.indexOf('movie.swf') >= 0;
    if (address.indexOf('.wasm') >= 0) stage = 'Ruffle was reading its WebAssembly';
    if (movie) stage = 'Ruffle had asked for the movie';
    var answer = fetched.apply(window, arguments);
    if (movie) answer.then(function () { stage = 'Ruffle was reading the movie'; }, function () {});
    return answer;
  };
  if (!window.RufflePlayer || !window.RufflePlayer.newest) { fail('Ruffle did not load'); return; }
  var player = window.RufflePlayer.newest().createPlayer();
  player.style.width = '100%';
  player.style.height = '100%';
  document.getElementById('movie').appendChild(player);
  var api = player.ruffle ? player.ruffle() : player;
  var command = function (name, args) { post('fscommand\n' + name + '\n' + args); return true; };
  if (api.addFSCommandHandler) api.addFSCommandHandler(command); else player.onFSCommand = command;
  // The first frame drawn, then the picture may be taken: on the page's own
  // clock Ruffle's animation frames at time 0 are run until it asks no more.
  player.addEventListener('loadeddata', function () {
    told = true;
    stage = 'Ruffle was drawing the first frame';
    post('ready');
    if (!window.rkStep) { loaded = true; if (hold) api.suspend(); done(); return; }
    var rate = (api.metadata && api.metadata.frameRate) || 12;
    window.rkStart(Math.ceil(1000 / rate));
    // Some of Ruffle's frames after the start: the first frame ran and drew.
    var seen = window.rkDelivered();
    var start = function () {
      if (window.rkDelivered() < seen + 3) { setTimeout(start, 1); return; }
      loaded = true;
      if (hold) api.suspend();
      done();
    };
    start();
  });
  // A movie whose load never finishes ends here instead of holding the
  // player's clock until the engine gives up. The bound runs from when the
  // page was written (real time), as the engine's runs from its navigation:
  // a loaded machine's slow start of the page itself counts too.
  setTimeout(function () {
    if (loaded) return;
    post('note\nat the load bound ' + stage);
    fail('the movie did not finish loading in ' + LOAD_BOUND_S + ' s');
  }, Math.max(0, LOAD_BOUND_S * 1000 - (Date.now() - WRITTEN_MS)));
  window.rkPlay = function () { hold = false; if (loaded) api.resume(); };
  window.rkStop = function () { hold = true; if (loaded) api.suspend(); };
  // Ruffle's networking must be on for a movie's FSCommand calls to come
  // out; opening addresses stays refused.
  var config = {
    url: 'rk-local://files/movie.swf', autoplay: 'on', unmuteOverlay: 'hidden', splashScreen: false,
    contextMenu: 'off', letterbox: 'off', warnOnUnsupportedContent: false, showSwfDownload: false,
    allowNetworking: 'all', openUrlMode: 'deny', allowScriptAccess: true, preferredRenderer: 'canvas',
    scale: 'exactfit', forceScale: true, quality: 'high', logLevel: 'error', publicPath: 'rk-local://files/ruffle/',
    polyfills: false, autoplayFallback: false
  };
  try {
    var loading = api.load(config);
    if (loading && loading.catch) loading.catch(function (e) { fail(String(e)); });
  } catch (e) { fail(String(e)); }
})();
)";

} // namespace

bool RKSysFlashMovie::ReadHeader(const std::vector<uint8_t>& bytes, Header& header, std::string& why)
{
    if (bytes.size() < 8 + 1) {
        why = "the file is too short for a Flash movie";
        return false;
    }
    std::vector<uint8_t> body;
    if (std::memcmp(bytes.data(), "FWS", 3) == 0) {
        body.assign(bytes.begin() + 8, bytes.begin() + std::min(bytes.size(), 8 + kHeaderBytes));
    } else if (std::memcmp(bytes.data(), "CWS", 3) == 0) {
        body.resize(kHeaderBytes);
        z_stream z{};
        if (inflateInit(&z) != Z_OK) {
            why = "zlib did not start";
            return false;
        }
        z.next_in = const_cast<Bytef*>(bytes.data() + 8);
        z.avail_in = uInt(std::min<size_t>(bytes.size() - 8, 1u << 20));
        z.next_out = body.data();
        z.avail_out = uInt(body.size());
        const int answer = inflate(&z, Z_SYNC_FLUSH);
        body.resize(body.size() - z.avail_out);
        inflateEnd(&z);
        if (answer != Z_OK && answer != Z_STREAM_END && answer != Z_BUF_ERROR) {
            why = "the compressed movie's data is damaged";
            return false;
        }
    } else if (std::memcmp(bytes.data(), "ZWS", 3) == 0) {
        why = "movies compressed with LZMA are not read";
        return false;
    } else {
        why = "not a Flash movie";
        return false;
    }
    if (body.empty()) {
        why = "the movie has no header";
        return false;
    }
    const int n = body[0] >> 3;
    size_t bit = 5;
    const int32_t xmin = SignedBits(body.data(), body.size(), bit, n);
    const int32_t xmax = SignedBits(body.data(), body.size(), bit, n);
    const int32_t ymin = SignedBits(body.data(), body.size(), bit, n);
    const int32_t ymax = SignedBits(body.data(), body.size(), bit, n);
    const size_t at = (bit + 7) / 8;
    if (at + 4 > body.size()) {
        why = "the movie's header is cut short";
        return false;
    }
    header.version = bytes[3];
    header.width = xmax / 20 - xmin / 20;
    header.height = ymax / 20 - ymin / 20;
    header.frameRate = body[at + 1];
    header.frameCount = body[at + 2] | body[at + 3] << 8;
    if (header.width <= 0 || header.height <= 0 || header.width > 8192 || header.height > 8192) {
        why = "the movie's size is out of range";
        return false;
    }
    return true;
}

std::string RKSysFlashMovie::RuffleFolder(std::string& why)
{
    std::vector<std::string> candidates;
    if (const char* named = std::getenv("RK_RUFFLE"); named && *named) {
        candidates.push_back(named);
    } else {
        // Beside the program, or where scripts/install-ruffle puts it in the
        // build tree the program was built in (a folder or three above it).
        std::string program;
        if (RKSysGetModuleFileName(program) && program.find('/') != std::string::npos) {
            std::string folder = program.substr(0, program.rfind('/'));
            candidates.push_back(folder + "/ruffle");
            for (int up = 0; up < 4 && !folder.empty(); ++up) {
                candidates.push_back(folder + "/ruffle/node_modules/@ruffle-rs/ruffle");
                folder = folder.substr(0, folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
            }
        }
    }
    for (const std::string& folder : candidates)
        if (ExistsFile(folder + "/ruffle.js"))
            return folder;
    why = "Ruffle's web build is not installed (scripts/install-deps puts it into the build)";
    return "";
}

std::string RKSysFlashMovie::WritePage(const std::vector<uint8_t>& movie, const Header& header, bool virtualClock,
                                       std::string& why)
{
    if (movie.size() > kMaxMovieSize) {
        why = "the movie is too large";
        return "";
    }
    const std::string ruffle = RuffleFolder(why);
    if (ruffle.empty())
        return "";
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rk-flash-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) {
        why = "no folder for the movie's page";
        return "";
    }
    const std::string folder = name.data();
    char size[96];
    std::snprintf(size, sizeof size, "width:%dpx;height:%dpx", int(header.width), int(header.height));
    const std::string page =
        std::string("<!DOCTYPE html><html data-rk-busy=\"1\"><head><meta charset=\"utf-8\"><style>html,body{margin:0;"
                    "padding:0;overflow:hidden;background:#ffffff}#movie{") +
        size + "}</style>" + (virtualClock ? std::string("<script>") + kVirtualClock + "</script>" : "") +
        "<script>" + kAudio + "</script>" +
        "<script src=\"rk-local://files/ruffle/ruffle.js\"></script></head><body><div id=\"movie\"></div>"
        "<script src=\"rk-local://files/page.js\"></script></body></html>";
    const char* trap = std::getenv("RK_FLASH_TEST_START_TRAP");
    const std::string script = "var LOAD_BOUND_S = " + std::to_string(LoadBoundSeconds()) +
                               ";\nvar WRITTEN_MS = " + std::to_string(WallClockMs()) +
                               ";\nvar START_ATTEMPTS = " + std::to_string(kStartAttempts) +
                               ";\nvar START_TRAP = " + (trap && *trap == '1' ? "true" : "false") + ";\n" + kPage;
    if (!WriteWhole(folder + "/movie.swf", movie.data(), movie.size()) ||
        !WriteWhole(folder + "/index.html", page.data(), page.size()) ||
        !WriteWhole(folder + "/page.js", script.data(), script.size()) ||
        symlink(ruffle.c_str(), (folder + "/ruffle").c_str()) != 0) {
        RemovePage(folder);
        why = "the movie's page could not be written";
        return "";
    }
    return folder;
}

void RKSysFlashMovie::RemovePage(const std::string& folder)
{
    if (folder.empty())
        return;
    for (const char* f : {"/movie.swf", "/index.html", "/page.js", "/ruffle"})
        unlink((folder + f).c_str());
    rmdir(folder.c_str());
}

std::unique_ptr<RKSysFlashMovie> RKSysFlashMovie::Open(RKSysHWND parent, const std::vector<uint8_t>& movie,
                                                       const Header& header, Events events, std::string& why)
{
    std::unique_ptr<RKSysFlashMovie> self(new RKSysFlashMovie);
    self->m_header = header;
    self->m_events = std::move(events);
    self->m_virtual = RKSysIsVirtualClock();
    self->m_folder = WritePage(movie, header, self->m_virtual, why);
    if (self->m_folder.empty())
        return nullptr;
    self->m_view = RKSysWebView::Create(parent, RKSysRect{0, 0, header.width, header.height}, why);
    if (!self->m_view)
        return nullptr;
    RKSysFlashMovie* raw = self.get();
    self->m_view->SetMessageHandler([raw](const std::string& text) { raw->OnPageText(text); });
    self->m_view->ShareFolder(self->m_folder);
    self->m_lastTick = RKSysTimeGetTime();
    self->m_view->Navigate("rk-local://files/index.html");
    return self;
}

RKSysFlashMovie::~RKSysFlashMovie()
{
    m_view.reset();
    m_sound.reset();
    RemovePage(m_folder);
}

void RKSysFlashMovie::OnPageText(const std::string& text)
{
    const size_t first = text.find('\n');
    const std::string kind = text.substr(0, first);
    std::string a, b;
    if (first != std::string::npos) {
        const std::string rest = text.substr(first + 1);
        const size_t second = rest.find('\n');
        a = rest.substr(0, second);
        if (second != std::string::npos)
            b = rest.substr(second + 1);
    }
    if (kind == "ready") {
        m_ready = true;
        m_lastTick = RKSysTimeGetTime();
        // Stopped before the movie came: it holds its first frame.
        if (!m_playing)
            m_view->RunScript("window.rkStop && window.rkStop();");
    } else if (kind == "failed") {
        if (m_failed)
            return;
        // The stop path: the movie holds where it is, its sound with it.
        m_failed = true;
        m_playing = false;
        if (m_sound)
            m_sound->SetPaused(true);
    } else if (kind == "sound") {
        OnSound(a, b);
        return;
    } else if (kind == "note") {
        RKSysOutputDebugString(("Flash movie: " + a + "\n").c_str());
        return;
    } else if (kind != "fscommand") {
        return;
    }
    if (m_events)
        m_events(kind, a, b);
}

void RKSysFlashMovie::OnSound(const std::string& head, const std::string& data)
{
    int64_t ahead = 0;
    uint32_t rate = 0, frames = 0;
    std::vector<int16_t> samples;
    if (!RKSysFlashSound::Parse(head, data, ahead, rate, frames, samples))
        return;
    if (!m_sound) {
        m_sound = std::make_unique<RKSysFlashSound>();
        m_sound->SetPaused(!m_playing);
    }
    m_sound->Queue(ahead, rate, frames, samples);
}

void RKSysFlashMovie::Play()
{
    if (m_failed || m_playing)
        return;
    m_playing = true;
    if (m_sound)
        m_sound->SetPaused(false);
    m_lastTick = RKSysTimeGetTime();
    m_view->RunScript("window.rkPlay && window.rkPlay();");
}

void RKSysFlashMovie::Stop()
{
    if (!m_playing)
        return;
    Advance();
    m_playing = false;
    if (m_sound)
        m_sound->SetPaused(true);
    if (m_ready)
        m_view->RunScript("window.rkStop && window.rkStop();");
}

int32_t RKSysFlashMovie::GetFrame() const
{
    if (m_header.frameCount <= 0 || m_header.frameRate <= 0)
        return 0;
    return int32_t((m_playedMs * m_header.frameRate / 1000) % m_header.frameCount);
}

void RKSysFlashMovie::Advance()
{
    const uint32_t now = RKSysTimeGetTime();
    if (!m_playing || !m_ready || m_failed) {
        m_lastTick = now;
        return;
    }
    const uint32_t passed = now - m_lastTick;
    if (!passed)
        return;
    m_lastTick = now;
    m_playedMs += passed;
    if (m_virtual)
        m_view->RunScript("window.rkStep && window.rkStep(" + std::to_string(m_playedMs) + ");");
}

void RKSysFlashMovie::Pointer(int32_t kind, int32_t x, int32_t y, int32_t button)
{
    if (!m_view || !m_ready || m_failed)
        return;
    // The movie's buttons act on the frame shown: a headless run brings the
    // movie to the player's time first.
    Advance();
    m_view->Pointer(kind, x, y, button);
}

bool RKSysFlashMovie::GetPicture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    return m_view && m_view->GetPicture(pixels, width, height);
}
