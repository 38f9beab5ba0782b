// The web engine module: WPE WebKit with the fdo backend exporting shared
// memory buffers (Mesa's software renderer draws them), on one thread of its
// own running GLib's default main context. Views are made and driven only
// there; calls from the player queue closures for it.
#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/RKSysWebEngine.h"

namespace {

// A settling that never ends (a page that never finishes) gives up after
// this long, so a headless run's clock is never held for good; always a
// little longer than a Flash movie's load bound (RK_FLASH_LOAD_BOUND), so
// that a load that never ends takes the movie's own stop path first.
guint SettleTimeoutMs()
{
    static const guint ms = std::max<guint>(20000, guint(RKWebEngineFlashLoadBound(0) + 2) * 1000u);
    return ms;
}
// Rendering updates to wait for, after the last one in which a navigation
// was granted without a load starting, before taking it as a move inside the
// same document.
constexpr int kSameDocumentProbes = 3;

// A page of the player's own may hold the settling with a data-rk-busy
// attribute on its root element until its work is drawn. Then two animation
// frames: the rendering update that follows whatever the page
// was asked to do has been drawn and handed over, because the second frame
// only comes once the compositor has been told the first is done.
const char* kSettleScript =
    "return new Promise(function (done) {"
    "  var frames = function () { requestAnimationFrame(function () { requestAnimationFrame(function () { done(1); }); }); };"
    "  var root = document.documentElement;"
    "  var next = function () {"
    "    if (!root || !root.hasAttribute('data-rk-busy')) { frames(); return; }"
    "    var watch = new MutationObserver(function () {"
    "      if (!root.hasAttribute('data-rk-busy')) { watch.disconnect(); frames(); }"
    "    });"
    "    watch.observe(root, { attributes: true, attributeFilter: ['data-rk-busy'] });"
    "  };"
    "  if (document.fonts && document.fonts.ready) document.fonts.ready.then(next, next); else next();"
    "});";
const char* kSettleWorld = "rkplayer-settle";

// Input reaches the page later than calls made after it: the engine holds
// each mouse or key event until the page has taken the one before, while a
// probe goes at once. So a probe waits until the page has seen every input
// event given to it: in every frame, a listener in the player's own world
// (out of the page's reach) reports each one as it arrives, before the page
// acts on it. A press or release comes first as a pointer event and then,
// unless the page cancelled the pointer event (as canvas players do), as a
// mouse event in the same task: it is reported once, at whichever comes first.
const char* kInputWorldScript =
    "(function () {"
    "  var h = window.webkit && webkit.messageHandlers && webkit.messageHandlers.rkinput;"
    "  if (!h) return;"
    "  var post = function () { h.postMessage(0); };"
    "  var on = function (t, f) { addEventListener(t, f, { capture: true, passive: true }); };"
    "  ['keydown', 'keyup', 'wheel'].forEach(function (t) { on(t, post); });"
    "  [['pointerdown', 'mousedown'], ['pointerup', 'mouseup']].forEach(function (pair) {"
    "    var told = false;"
    "    on(pair[0], function () { told = true; post(); setTimeout(function () { told = false; }, 0); });"
    "    on(pair[1], function () { if (told) told = false; else post(); });"
    "  });"
    "})();";

void ServeLocal(WebKitURISchemeRequest* request, gpointer);
void OnPageMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);
void OnInputSeen(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data);

class Engine {
public:
    static Engine& Get()
    {
        static Engine* engine = new Engine; // the engine thread outlives every view
        return *engine;
    }

    bool Start(std::string& error)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_started) {
            m_started = true;
            std::thread([this] { Run(); }).detach();
        }
        m_changed.wait(lock, [this] { return m_ready || !m_error.empty(); });
        error = m_error;
        return m_ready;
    }

    void Post(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_queue.push_back(std::move(work));
        }
        g_main_context_invoke(nullptr, &Engine::Drain, this);
    }

    // Runs WORK on the engine thread and waits for it.
    void Call(const std::function<void()>& work)
    {
        std::mutex done;
        std::condition_variable cv;
        bool finished = false;
        Post([&] {
            work();
            std::lock_guard<std::mutex> guard(done);
            finished = true;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> lock(done);
        cv.wait(lock, [&] { return finished; });
    }

    WebKitWebContext* Context() const { return m_context; }

private:
    static gboolean Drain(gpointer data)
    {
        auto* self = static_cast<Engine*>(data);
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> guard(self->m_lock);
                if (self->m_queue.empty())
                    break;
                work = std::move(self->m_queue.front());
                self->m_queue.pop_front();
            }
            work();
        }
        return G_SOURCE_REMOVE;
    }

    void Run()
    {
        GMainContext* main = g_main_context_default();
        if (!g_main_context_acquire(main)) {
            Fail("the engine's main context is in use by another thread");
            return;
        }
        // The player never wants the engine's own accessibility bus.
        g_setenv("NO_AT_BRIDGE", "1", FALSE);
        if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1")) {
            Fail("the WPE backend libWPEBackend-fdo-1.0.so.1 could not be loaded");
            return;
        }
        if (!wpe_fdo_initialize_shm()) {
            Fail("the WPE backend could not start its shared-memory display");
            return;
        }
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
        webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
        m_context = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);
        webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        webkit_web_context_register_uri_scheme(m_context, "rk-local", ServeLocal, nullptr, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context);
        webkit_security_manager_register_uri_scheme_as_secure(security, "rk-local");
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "rk-local");
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_ready = true;
        }
        m_changed.notify_all();
        GMainLoop* loop = g_main_loop_new(main, FALSE);
        g_main_loop_run(loop);
    }

    void Fail(const char* why)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_error = why;
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
    bool m_started = false;
    bool m_ready = false;
    std::string m_error;
    WebKitWebContext* m_context = nullptr;
};

bool AllowedScheme(const char* uri)
{
    if (!uri)
        return false;
    for (const char* s : {"http:", "https:", "file:", "about:", "data:", "blob:", "rk-local:"})
        if (g_ascii_strncasecmp(uri, s, strlen(s)) == 0)
            return true;
    return false;
}

} // namespace

struct RKWebEngineView {
    RKWebEngineHost host{};
    // Engine thread only.
    wpe_view_backend_exportable_fdo* exportable = nullptr;
    WebKitWebView* web = nullptr;
    WebKitWebViewBackend* backend = nullptr;
    int32_t width = 0, height = 0;
    uint32_t pendingSyncs = 0;
    // Operations asked with "sync" in order: begun, and how many of the
    // first ones the running probe answers for (those begun before it).
    uint32_t issued = 0;
    uint32_t covered = 0;
    bool loading = false;       // a load started and has not finished
    bool granted = false;       // a navigation was allowed and no load has started yet
    int32_t grantedProbes = 0;
    // Input events given to the engine that the page sees (see
    // kInputWorldScript), and how many it has reported.
    uint32_t inputSent = 0;
    uint32_t inputSeen = 0;
    bool probing = false;
    uint32_t probeGeneration = 0;
    guint timeout = 0;
    uint32_t nextDownload = 1;
    std::vector<std::pair<uint32_t, std::string>> asked; // downloads waiting for the reader
    std::vector<struct DownloadWatch*> downloads;        // allowed by the reader, under way
    GCancellable* cancel = nullptr;
    bool dead = false;
    uint32_t pointerButtons = 0;

    // Any thread.
    std::mutex frameLock;
    std::vector<uint32_t> frame;
    int32_t frameWidth = 0, frameHeight = 0;
    std::mutex stateLock;
    bool busy = false;
    std::string uri;
    // Engine thread: what rk-local://files/ of this view reads ("" none).
    std::string folder;
};

namespace {

constexpr gsize kMaxLocalBytes = gsize(256) << 20;

const char* MimeOf(const std::string& path)
{
    struct Kind {
        const char* ending;
        const char* mime;
    };
    static const Kind kinds[] = {{".html", "text/html"}, {".js", "text/javascript"}, {".wasm", "application/wasm"},
                                 {".swf", "application/x-shockwave-flash"}, {".json", "application/json"}};
    for (const Kind& k : kinds)
        if (g_str_has_suffix(path.c_str(), k.ending))
            return k.mime;
    return "application/octet-stream";
}

// rk-local://files/PATH: a file under the view's folder; no way out of it.
void ServeLocal(WebKitURISchemeRequest* request, gpointer)
{
    auto fail = [request](const char* why) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    };
    WebKitWebView* web = webkit_uri_scheme_request_get_web_view(request);
    auto* v = web ? static_cast<RKWebEngineView*>(g_object_get_data(G_OBJECT(web), "rk-view")) : nullptr;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!v || v->dead || v->folder.empty() || !path) {
        fail("no local files for this page");
        return;
    }
    char* plain = g_uri_unescape_string(path, nullptr);
    std::string relative = plain ? plain : "";
    g_free(plain);
    std::string uri = webkit_uri_scheme_request_get_uri(request);
    if (uri.rfind("rk-local://files/", 0) != 0) {
        fail("unknown local address");
        return;
    }
    while (!relative.empty() && relative[0] == '/')
        relative.erase(0, 1);
    if (relative.empty() || relative.find("..") != std::string::npos || relative.find('\\') != std::string::npos) {
        fail("bad local path");
        return;
    }
    const std::string file = v->folder + "/" + relative;
    gchar* bytes = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(file.c_str(), &bytes, &size, nullptr) || size > kMaxLocalBytes) {
        g_free(bytes);
        fail("local file not found");
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes, gssize(size), g_free);
    webkit_uri_scheme_request_finish(request, stream, gint64(size), MimeOf(relative));
    g_object_unref(stream);
}

void PublishBusy(RKWebEngineView* v)
{
    std::lock_guard<std::mutex> guard(v->stateLock);
    v->busy = v->loading || v->pendingSyncs > 0;
}

gboolean SettleTimedOut(gpointer data);

// Settles the operations up to the one numbered UPTO.
void FinishSettling(RKWebEngineView* v, uint32_t upto)
{
    const uint32_t done = v->issued - v->pendingSyncs; // settled before
    const uint32_t count = upto > done ? std::min(upto - done, v->pendingSyncs) : 0;
    v->pendingSyncs -= count;
    // The bound runs from the last progress.
    if (v->timeout && (count || !v->pendingSyncs)) {
        g_source_remove(v->timeout);
        v->timeout = 0;
    }
    if (v->pendingSyncs && !v->timeout)
        v->timeout = g_timeout_add(SettleTimeoutMs(), SettleTimedOut, v);
    PublishBusy(v);
    if (count && v->host.settled)
        v->host.settled(v->host.context, count);
}

gboolean SettleTimedOut(gpointer data)
{
    auto* v = static_cast<RKWebEngineView*>(data);
    v->timeout = 0;
    v->granted = false;
    v->loading = false;
    // An event the page never reported (one taken by a scrollbar of the
    // view itself) holds no later probe.
    v->inputSeen = v->inputSent;
    FinishSettling(v, v->issued);
    return G_SOURCE_REMOVE;
}

void BeginSync(RKWebEngineView* v)
{
    ++v->pendingSyncs;
    ++v->issued;
    PublishBusy(v);
    if (!v->timeout)
        v->timeout = g_timeout_add(SettleTimeoutMs(), SettleTimedOut, v);
}

void StartProbe(RKWebEngineView* v);

// Settles once the probe finds nothing more to wait for.
void AfterProbe(RKWebEngineView* v)
{
    if (!v->pendingSyncs)
        return;
    if (!v->loading && !v->granted && !v->probing) {
        FinishSettling(v, v->covered);
        if (!v->pendingSyncs)
            return;
    }
    StartProbe(v);
}

struct Probe {
    RKWebEngineView* view;
    uint32_t generation;
};

void OnProbe(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* probe = static_cast<Probe*>(data);
    RKWebEngineView* v = probe->view;
    const uint32_t generation = probe->generation;
    delete probe;
    GError* error = nullptr;
    WebKitJavascriptResult* value = webkit_web_view_run_javascript_in_world_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value)
        webkit_javascript_result_unref(value);
    if (error) {
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (cancelled)
            return;
    }
    // A probe of a document that a load has replaced since is forgotten.
    if (v->dead || generation != v->probeGeneration)
        return;
    v->probing = false;
    if (v->granted && !v->loading && ++v->grantedProbes >= kSameDocumentProbes)
        v->granted = false;
    AfterProbe(v);
}

void StartProbe(RKWebEngineView* v)
{
    if (!v->pendingSyncs || v->probing || v->loading || v->inputSeen < v->inputSent)
        return;
    v->probing = true;
    v->covered = v->issued;
    webkit_web_view_run_async_javascript_function_in_world(v->web, kSettleScript, nullptr, kSettleWorld, v->cancel,
                                                           OnProbe, new Probe{v, v->probeGeneration});
}

void ExportShm(void* data, wpe_fdo_shm_exported_buffer* buffer)
{
    auto* v = static_cast<RKWebEngineView*>(data);
    wl_shm_buffer* shm = v->dead ? nullptr : wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
    if (shm) {
        const int32_t w = wl_shm_buffer_get_width(shm), h = wl_shm_buffer_get_height(shm);
        const int32_t stride = wl_shm_buffer_get_stride(shm);
        const uint32_t format = wl_shm_buffer_get_format(shm);
        if (w > 0 && h > 0 && stride >= w * 4 && (format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888)) {
            wl_shm_buffer_begin_access(shm);
            const auto* src = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
            {
                std::lock_guard<std::mutex> guard(v->frameLock);
                v->frame.resize(size_t(w) * size_t(h));
                for (int32_t y = 0; y < h; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(stride));
                    uint32_t* out = v->frame.data() + size_t(y) * size_t(w);
                    // Opaque rows (the usual page) lose only their alpha.
                    uint32_t all = 0xFF000000u;
                    for (int32_t x = 0; x < w; ++x)
                        all &= row[x];
                    if (format == WL_SHM_FORMAT_XRGB8888 || all == 0xFF000000u) {
                        for (int32_t x = 0; x < w; ++x)
                            out[x] = row[x] & 0xFFFFFFu;
                        continue;
                    }
                    // Premultiplied; what the page leaves transparent is white.
                    for (int32_t x = 0; x < w; ++x) {
                        const uint32_t p = row[x];
                        const uint32_t a = p >> 24;
                        if (a == 255) {
                            out[x] = p & 0xFFFFFFu;
                        } else {
                            const uint32_t k = 255 - a;
                            const uint32_t r = ((p >> 16) & 0xFF) + k, g = ((p >> 8) & 0xFF) + k, b = (p & 0xFF) + k;
                            out[x] = (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
                        }
                    }
                }
                v->frameWidth = w;
                v->frameHeight = h;
            }
            wl_shm_buffer_end_access(shm);
        }
    }
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(v->exportable, buffer);
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(v->exportable);
    if (!v->dead && v->host.frame)
        v->host.frame(v->host.context);
}

void NoteUri(RKWebEngineView* v)
{
    const char* uri = webkit_web_view_get_uri(v->web);
    std::lock_guard<std::mutex> guard(v->stateLock);
    v->uri = uri ? uri : "";
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* v = static_cast<RKWebEngineView*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        v->loading = true;
        v->granted = false;
        v->probing = false;
        ++v->probeGeneration;
    } else if (event == WEBKIT_LOAD_FINISHED) {
        v->loading = false;
        v->granted = false;
    }
    NoteUri(v);
    PublishBusy(v);
    if (event == WEBKIT_LOAD_FINISHED)
        StartProbe(v);
}

// A certificate the system does not trust may still be one the player's
// own authorities file (RK_CA_FILE) vouches for, as for its web requests.
std::string& g_caFile = *new std::string;

gboolean OnTlsErrors(WebKitWebView* web, gchar* failingUri, GTlsCertificate* certificate, GTlsCertificateFlags,
                     gpointer data)
{
    auto* v = static_cast<RKWebEngineView*>(data);
    if (g_caFile.empty() || !certificate)
        return FALSE;
    GUri* parsed = g_uri_parse(failingUri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed)
        return FALSE;
    const std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    g_uri_unref(parsed);
    GTlsDatabase* database = g_tls_file_database_new(g_caFile.c_str(), nullptr);
    if (!database)
        return FALSE;
    GSocketConnectable* identity = g_network_address_new(host.c_str(), 443);
    const GTlsCertificateFlags flags =
        g_tls_database_verify_chain(database, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity,
                                    nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, nullptr);
    g_object_unref(identity);
    g_object_unref(database);
    if (flags != 0)
        return FALSE;
    webkit_web_context_allow_tls_certificate_for_host(Engine::Get().Context(), certificate, host.c_str());
    v->granted = true;
    v->grantedProbes = 0;
    webkit_web_view_load_uri(web, failingUri);
    return TRUE;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto* v = static_cast<RKWebEngineView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        if (!AllowedScheme(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // No second window: the page opens in this one.
            webkit_policy_decision_ignore(decision);
            v->granted = true;
            v->grantedProbes = 0;
            webkit_web_view_load_request(v->web, request);
            return TRUE;
        }
        v->granted = true;
        v->grantedProbes = 0;
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            // Nothing is saved before the reader says where.
            WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
            const char* uri = webkit_uri_request_get_uri(request);
            WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
            const char* name = webkit_uri_response_get_suggested_filename(answer);
            std::string suggested = name ? name : "";
            if (suggested.empty() && uri) {
                gchar* base = g_path_get_basename(uri);
                suggested = base;
                g_free(base);
            }
            // The reader's Yes starts a download of its own (AnswerDownload).
            webkit_policy_decision_ignore(decision);
            // One question for an address however often the engine asks.
            for (const auto& a : v->asked)
                if (uri && a.second == uri)
                    return TRUE;
            if (v->host.download && uri) {
                const uint32_t id = v->nextDownload++;
                v->asked.emplace_back(id, uri);
                v->host.download(v->host.context, id, uri, suggested.c_str());
            }
            return TRUE;
        }
    }
    return FALSE;
}

void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data)
{
    auto* v = static_cast<RKWebEngineView*>(data);
    int32_t kind = RK_WEB_CURSOR_ARROW;
    if (webkit_hit_test_result_context_is_link(hit))
        kind = RK_WEB_CURSOR_HAND;
    else if (webkit_hit_test_result_context_is_editable(hit))
        kind = RK_WEB_CURSOR_TEXT;
    if (v->host.cursor)
        v->host.cursor(v->host.context, kind);
}

// The file the reader allowed rides on the download itself, so the answer
// holds whenever the engine asks and whatever became of the view.
const char* kDestinationKey = "rk-destination";

gboolean OnDecideDestination(WebKitDownload* download, gchar*, gpointer)
{
    const auto* file = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kDestinationKey));
    gchar* fileUri = file ? g_filename_to_uri(file, nullptr, nullptr) : nullptr;
    if (!fileUri) {
        // Not one the reader allowed: it goes nowhere.
        webkit_download_cancel(download);
        return TRUE;
    }
    // An existing file is not replaced.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, fileUri);
    g_free(fileUri);
    return TRUE;
}

void WatchDestination(WebKitDownload* download)
{
    if (g_object_get_data(G_OBJECT(download), "rk-watched"))
        return;
    g_object_set_data(G_OBJECT(download), "rk-watched", GINT_TO_POINTER(1));
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
}

uint32_t Modifiers(uint32_t m)
{
    uint32_t out = 0;
    if (m & RK_WEB_MOD_SHIFT)
        out |= wpe_input_keyboard_modifier_shift;
    if (m & RK_WEB_MOD_CONTROL)
        out |= wpe_input_keyboard_modifier_control;
    if (m & RK_WEB_MOD_ALT)
        out |= wpe_input_keyboard_modifier_alt;
    return out;
}

uint32_t NowMs()
{
    return uint32_t(g_get_monotonic_time() / 1000);
}

// Every download of a view's page asks for its file here, whoever started it.
void DownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data)
{
    auto* v = static_cast<RKWebEngineView*>(data);
    if (webkit_download_get_web_view(download) == v->web)
        WatchDestination(download);
}

} // namespace

// A download the reader allowed, until its end: reported as one settled when
// asked with "sync", given up after the engine's bound, cancelled with its view.
struct DownloadWatch {
    RKWebEngineView* view;
    WebKitDownload* download; // a reference
    bool counted;
    guint timeout = 0;
    gulong finished = 0;
};

namespace {

// Cancelled: a destination the engine asks for after this goes nowhere.
void CancelWatched(DownloadWatch* w)
{
    g_signal_handler_disconnect(w->download, w->finished);
    w->finished = 0;
    g_object_set_data(G_OBJECT(w->download), kDestinationKey, nullptr);
    webkit_download_cancel(w->download);
}

void EndWatch(DownloadWatch* w, bool report)
{
    RKWebEngineView* v = w->view;
    std::erase(v->downloads, w);
    if (w->timeout)
        g_source_remove(w->timeout);
    if (w->finished)
        g_signal_handler_disconnect(w->download, w->finished);
    g_object_unref(w->download);
    const bool settle = report && w->counted;
    delete w;
    if (settle && v->host.settled)
        v->host.settled(v->host.context, 1);
}

void StartDownload(RKWebEngineView* v, const std::string& uri, const std::string& file, bool counted)
{
    WebKitDownload* download = webkit_web_view_download_uri(v->web, uri.c_str());
    if (!download) {
        if (counted && v->host.settled)
            v->host.settled(v->host.context, 1);
        return;
    }
    g_object_set_data_full(G_OBJECT(download), kDestinationKey, g_strdup(file.c_str()), g_free);
    WatchDestination(download);
    auto* w = new DownloadWatch{v, download, counted};
    v->downloads.push_back(w);
    // Failed downloads end with "finished" too.
    w->finished = g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer data) {
                                       EndWatch(static_cast<DownloadWatch*>(data), true);
                                   }),
                                   w);
    if (counted)
        w->timeout = g_timeout_add(
            SettleTimeoutMs(),
            [](gpointer data) -> gboolean {
                auto* w = static_cast<DownloadWatch*>(data);
                w->timeout = 0;
                CancelWatched(w);
                EndWatch(w, true);
                return G_SOURCE_REMOVE;
            },
            w);
}

RKWebEngineView* Create(const RKWebEngineHost* host, int32_t width, int32_t height, const char* caFile, char* error,
                        size_t errorSize)
{
    std::string why;
    if (!Engine::Get().Start(why)) {
        if (error && errorSize)
            g_strlcpy(error, why.c_str(), errorSize);
        return nullptr;
    }
    auto* v = new RKWebEngineView;
    v->host = *host;
    v->width = std::max(width, 1);
    v->height = std::max(height, 1);
    Engine::Get().Call([v, caFile] {
        if (caFile && *caFile && g_caFile.empty())
            g_caFile = caFile;
        static const wpe_view_backend_exportable_fdo_client client = {nullptr, nullptr, ExportShm, nullptr, nullptr};
        v->exportable = wpe_view_backend_exportable_fdo_create(&client, v, uint32_t(v->width), uint32_t(v->height));
        wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(v->exportable);
        // The web view's backend owns the exportable and frees it, and the
        // view with it, when the engine lets go of the page: frames and
        // cancelled probes still come after Destroy, and find the view
        // marked dead.
        v->backend = webkit_web_view_backend_new(
            backend,
            [](gpointer data) {
                auto* view = static_cast<RKWebEngineView*>(data);
                wpe_view_backend_exportable_fdo_destroy(view->exportable);
                delete view;
            },
            v);
        WebKitSettings* settings = webkit_settings_new_with_settings(
            "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
            "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
            "enable-write-console-messages-to-stdout", FALSE, "enable-smooth-scrolling", FALSE, nullptr);
        v->web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", v->backend, "web-context",
                                              Engine::Get().Context(), "settings", settings, nullptr));
        g_object_unref(settings);
        g_object_set_data(G_OBJECT(v->web), "rk-view", v);
        v->cancel = g_cancellable_new();
        wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_visible | wpe_view_activity_state_in_window);
        g_signal_connect(v->web, "load-changed", G_CALLBACK(OnLoadChanged), v);
        g_signal_connect(v->web, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), v);
        g_signal_connect(v->web, "decide-policy", G_CALLBACK(OnDecidePolicy), v);
        g_signal_connect(v->web, "mouse-target-changed", G_CALLBACK(OnMouseTarget), v);
        {
            WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(v->web);
            WebKitUserScript* script =
                webkit_user_script_new_for_world(kInputWorldScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kSettleWorld, nullptr, nullptr);
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
            g_signal_connect(content, "script-message-received::rkinput", G_CALLBACK(OnInputSeen), v);
            webkit_user_content_manager_register_script_message_handler_in_world(content, "rkinput", kSettleWorld);
        }
        if (v->host.message) {
            WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(v->web);
            g_signal_connect(content, "script-message-received::rk", G_CALLBACK(OnPageMessage), v);
            webkit_user_content_manager_register_script_message_handler(content, "rk");
        }
        g_signal_connect(Engine::Get().Context(), "download-started", G_CALLBACK(DownloadStarted), v);
    });
    return v;
}

void Destroy(RKWebEngineView* v)
{
    if (!v)
        return;
    Engine::Get().Call([v] {
        v->dead = true;
        if (v->timeout)
            g_source_remove(v->timeout);
        v->timeout = 0;
        g_cancellable_cancel(v->cancel);
        // Its downloads end with it: nothing of theirs reaches the view again.
        while (!v->downloads.empty()) {
            DownloadWatch* w = v->downloads.back();
            CancelWatched(w);
            EndWatch(w, false);
        }
        g_signal_handlers_disconnect_by_data(v->web, v);
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(v->web), v);
        g_signal_handlers_disconnect_by_data(Engine::Get().Context(), v);
        {
            std::lock_guard<std::mutex> guard(v->frameLock);
            std::vector<uint32_t>().swap(v->frame);
        }
        g_object_unref(v->cancel);
        webkit_web_view_try_close(v->web);
        // Last: this may free the view (see Create).
        g_object_unref(v->web);
    });
}

void Navigate(RKWebEngineView* v, const char* uri, int32_t sync)
{
    std::string address = uri ? uri : "";
    Engine::Get().Post([v, address, sync] {
        if (sync)
            BeginSync(v);
        if (!AllowedScheme(address.c_str())) {
            AfterProbe(v);
            return;
        }
        v->granted = true;
        v->grantedProbes = 0;
        webkit_web_view_load_uri(v->web, address.c_str());
    });
}

void Command(RKWebEngineView* v, int32_t command, int32_t sync)
{
    Engine::Get().Post([v, command, sync] {
        if (sync)
            BeginSync(v);
        switch (command) {
        case RK_WEB_BACK:
            if (webkit_web_view_can_go_back(v->web)) {
                v->granted = true;
                v->grantedProbes = 0;
                webkit_web_view_go_back(v->web);
            }
            break;
        case RK_WEB_FORWARD:
            if (webkit_web_view_can_go_forward(v->web)) {
                v->granted = true;
                v->grantedProbes = 0;
                webkit_web_view_go_forward(v->web);
            }
            break;
        case RK_WEB_RELOAD:
            v->granted = true;
            v->grantedProbes = 0;
            webkit_web_view_reload(v->web);
            break;
        case RK_WEB_STOP:
            webkit_web_view_stop_loading(v->web);
            break;
        default:
            break;
        }
        StartProbe(v);
    });
}

void Resize(RKWebEngineView* v, int32_t width, int32_t height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    Engine::Get().Post([v, width, height] {
        v->width = width;
        v->height = height;
        wpe_view_backend_dispatch_set_size(webkit_web_view_backend_get_wpe_backend(v->backend), uint32_t(width),
                                           uint32_t(height));
    });
}

void Pointer(RKWebEngineView* v, int32_t kind, int32_t x, int32_t y, int32_t button, uint32_t modifiers, int32_t sync)
{
    Engine::Get().Post([=] {
        if (sync)
            BeginSync(v);
        wpe_input_pointer_event event{};
        event.time = NowMs();
        event.x = x;
        event.y = y;
        event.modifiers = Modifiers(modifiers);
        if (kind == RK_WEB_POINTER_MOVE) {
            event.type = wpe_input_pointer_event_type_motion;
        } else {
            event.type = wpe_input_pointer_event_type_button;
            event.button = uint32_t(button);
            event.state = kind == RK_WEB_POINTER_DOWN ? 1 : 0;
            const uint32_t bit = button == 1 ? wpe_input_pointer_modifier_button1
                                 : button == 2 ? wpe_input_pointer_modifier_button2
                                               : wpe_input_pointer_modifier_button3;
            if (event.state)
                v->pointerButtons |= bit;
            else
                v->pointerButtons &= ~bit;
        }
        event.modifiers |= v->pointerButtons;
        if (kind != RK_WEB_POINTER_MOVE)
            ++v->inputSent;
        wpe_view_backend_dispatch_pointer_event(webkit_web_view_backend_get_wpe_backend(v->backend), &event);
        StartProbe(v);
    });
}

void Axis(RKWebEngineView* v, int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t modifiers, int32_t sync)
{
    Engine::Get().Post([=] {
        if (sync)
            BeginSync(v);
        wpe_view_backend* backend = webkit_web_view_backend_get_wpe_backend(v->backend);
        // One wheel step scrolls as a desktop browser's does (three lines).
        for (int axis = 0; axis < 2; ++axis) {
            const int32_t steps = axis == 0 ? dy : dx;
            if (!steps)
                continue;
            wpe_input_axis_2d_event event{};
            event.base.type = static_cast<wpe_input_axis_event_type>(wpe_input_axis_event_type_mask_2d |
                                                                     wpe_input_axis_event_type_motion_smooth);
            event.base.time = NowMs();
            event.base.x = x;
            event.base.y = y;
            event.base.modifiers = Modifiers(modifiers);
            if (axis == 0)
                event.y_axis = double(steps) * 48.0;
            else
                event.x_axis = -double(steps) * 48.0;
            ++v->inputSent;
            wpe_view_backend_dispatch_axis_event(backend, &event.base);
        }
        StartProbe(v);
    });
}

void Key(RKWebEngineView* v, uint32_t keysym, int32_t pressed, uint32_t modifiers, int32_t sync)
{
    Engine::Get().Post([=] {
        if (sync)
            BeginSync(v);
        wpe_input_keyboard_event event{};
        event.time = NowMs();
        event.key_code = keysym;
        event.hardware_key_code = 0;
        event.pressed = pressed != 0;
        event.modifiers = Modifiers(modifiers);
        ++v->inputSent;
        wpe_view_backend_dispatch_keyboard_event(webkit_web_view_backend_get_wpe_backend(v->backend), &event);
        StartProbe(v);
    });
}

void Focus(RKWebEngineView* v, int32_t focused)
{
    Engine::Get().Post([=] {
        wpe_view_backend* backend = webkit_web_view_backend_get_wpe_backend(v->backend);
        if (focused)
            wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_focused);
        else
            wpe_view_backend_remove_activity_state(backend, wpe_view_activity_state_focused);
    });
}

int32_t Busy(RKWebEngineView* v)
{
    std::lock_guard<std::mutex> guard(v->stateLock);
    return v->busy ? 1 : 0;
}

int32_t LockFrame(RKWebEngineView* v, const uint32_t** pixels, int32_t* width, int32_t* height)
{
    v->frameLock.lock();
    if (v->frame.empty()) {
        v->frameLock.unlock();
        return 0;
    }
    *pixels = v->frame.data();
    *width = v->frameWidth;
    *height = v->frameHeight;
    return 1;
}

void UnlockFrame(RKWebEngineView* v)
{
    v->frameLock.unlock();
}

void AnswerDownload(RKWebEngineView* v, uint32_t id, const char* destination, int32_t sync)
{
    std::string file = destination ? destination : "";
    Engine::Get().Post([v, id, file, sync] {
        for (auto it = v->asked.begin(); it != v->asked.end(); ++it) {
            if (it->first != id)
                continue;
            const std::string uri = it->second;
            v->asked.erase(it);
            if (!file.empty()) {
                StartDownload(v, uri, file, sync != 0);
                return;
            }
            break;
        }
        // Refused, or not asked: a counted answer still settles.
        if (sync && v->host.settled)
            v->host.settled(v->host.context, 1);
    });
}

void CurrentUri(RKWebEngineView* v, char* out, size_t size)
{
    std::lock_guard<std::mutex> guard(v->stateLock);
    if (out && size)
        g_strlcpy(out, v->uri.c_str(), size);
}

void OnInputSeen(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data)
{
    auto* v = static_cast<RKWebEngineView*>(data);
    if (v->dead)
        return;
    if (v->inputSeen < v->inputSent && ++v->inputSeen == v->inputSent)
        StartProbe(v);
}

void OnPageMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* v = static_cast<RKWebEngineView*>(data);
    if (v->dead || !v->host.message)
        return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!value || !jsc_value_is_string(value))
        return;
    char* text = jsc_value_to_string(value);
    v->host.message(v->host.context, text ? text : "");
    g_free(text);
}

void ShareFolder(RKWebEngineView* v, const char* folder)
{
    std::string path = folder ? folder : "";
    Engine::Get().Call([v, path] { v->folder = path; });
}

struct ScriptRun {
    RKWebEngineView* view;
    bool sync;
};

void OnScriptRun(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* run = static_cast<ScriptRun*>(data);
    RKWebEngineView* v = run->view;
    const bool sync = run->sync;
    delete run;
    GError* error = nullptr;
    WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value)
        webkit_javascript_result_unref(value);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error)
        g_error_free(error);
    if (cancelled || v->dead)
        return;
    if (sync)
        StartProbe(v);
}

void RunScript(RKWebEngineView* v, const char* script, int32_t sync)
{
    std::string code = script ? script : "";
    Engine::Get().Post([v, code, sync] {
        if (sync)
            BeginSync(v);
        webkit_web_view_run_javascript(v->web, code.c_str(), v->cancel, OnScriptRun, new ScriptRun{v, sync != 0});
    });
}

const RKWebEngineApi kApi = {
    RK_WEB_ENGINE_ABI, Create,  Destroy,        Navigate,   Command,     Resize,    Pointer,
    Axis,              Key,     Focus,          Busy,       LockFrame,   UnlockFrame, AnswerDownload,
    CurrentUri,        ShareFolder, RunScript,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const RKWebEngineApi* RKWebEngineGetApi()
{
    return &kApi;
}
