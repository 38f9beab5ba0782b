// Web posts of 1, 10 and 100 KB bodies answered with as much, on loopback,
// beside libcurl's own easy POST of the same (goal: ratio at most 1.2, a
// thread per post); form encoding and decoding of 64 KB texts, 1, 10 and
// 100 at a time, beside curl_easy_escape/curl_easy_unescape (goal 1.0).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "PLXCommon/Actions/PLXWebPostAction.h"
#include "PLXCommon/Script/PLXWebPost.h"
#include "bench/RKBenchCompare.h"
#include "testsupport/RKTestHttpServer.h"

namespace {

std::map<std::string, double> g_ratios;

RKTestHttpServer& Server()
{
    static RKTestHttpServer server;
    return server;
}

std::string Text(size_t bytes, uint32_t seed)
{
    std::string text(bytes, 'a');
    for (char& c : text) {
        seed = seed * 1664525u + 1013904223u;
        const char choices[] = "abcXYZ019 &=%+/";
        c = choices[(seed >> 16) % (sizeof choices - 1)];
    }
    return text;
}

class Done : public PLXWebPost::PLXWebPostCallback {
public:
    void OnWebPostFinished(int32_t) override {}
};

void OursPost(const std::string& url, const std::string& body)
{
    Done done;
    auto* post = new PLXWebPost;
    post->LoadInternetLibrary();
    post->Start(url.c_str(), body.c_str(), &done, 1, 0);
    while (!post->IsFinished())
        std::this_thread::yield();
    benchmark::DoNotOptimize(post->GetResponse().GetLength());
    post->RemoveCallback(&done);
    post->Release();
}

size_t Gather(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void CurlPost(const std::string& url, const std::string& body)
{
    CURL* easy = curl_easy_init();
    std::string reply;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Gather);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    curl_easy_perform(easy);
    benchmark::DoNotOptimize(reply.size());
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
}

void BM_PostBesideCurl(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0)) * 1024;
    const std::string path = "/post" + std::to_string(bytes);
    RKTestHttpServer::Response answer;
    answer.body = Text(bytes, 7);
    Server().Serve(path, answer);
    const std::string url = Server().Url(path);
    const std::string body = Text(bytes, 11);
    RKBench::CompareAlternating(state, [&] { OursPost(url, body); }, [&] { CurlPost(url, body); }, 1.2);
    g_ratios["post " + std::to_string(state.range(0)) + " KB"] = state.counters["ratio"];
}
BENCHMARK(BM_PostBesideCurl)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EncodeBesideCurl(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string text = Text(64 * 1024, 3);
    CURL* easy = curl_easy_init();
    RKBench::CompareAlternating(
        state,
        [&] {
            for (int i = 0; i < count; ++i) {
                RKString encoded;
                encoded.URLEncode(text.c_str());
                RKString back = PLXWebPostAction::DecodeAnswer(encoded.GetText());
                benchmark::DoNotOptimize(back.GetLength());
            }
        },
        [&] {
            for (int i = 0; i < count; ++i) {
                char* encoded = curl_easy_escape(easy, text.data(), int(text.size()));
                int length = 0;
                char* back = curl_easy_unescape(easy, encoded, 0, &length);
                benchmark::DoNotOptimize(length);
                curl_free(back);
                curl_free(encoded);
            }
        },
        1.0);
    curl_easy_cleanup(easy);
    g_ratios["encode x" + std::to_string(count)] = state.counters["ratio"];
}
BENCHMARK(BM_EncodeBesideCurl)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [name, ratio] : g_ratios)
        std::printf("%-14s ours / peer %.2f (goal <= %.1f)\n", name.c_str(), ratio,
                    name.rfind("post", 0) == 0 ? 1.2 : 1.0);
    return 0;
}
