#include "engine/audio/AudioClip.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <thread>
#include <system_error>

#include "engine/audio/AudioDecode.h"
#include "engine/core/Jobs.h"
#include "engine/scene/Assets.h"

namespace eng {

namespace {
// Atomic because the counters are raised both by the worker and by threads that call samples(),
// and may be read at any moment.
std::atomic<bool> g_renderAhead{false};
std::atomic<int> g_rendered{0};
std::atomic<long long> g_renderNanos{0};

std::vector<float> renderRecipe(const SoundRecipe::Plan& recipe) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<float> out;
    SoundRecipe::render(recipe, out);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    g_renderNanos += ns;
    ++g_rendered;
    return out;
}
}  // namespace

// A recipe waiting for the worker. Whoever takes it first renders it: the worker, or the thread
// that needs the samples before the worker got there (the worker then skips it).
struct AudioClip::Job {
    // Shared with the clip, so the plan stays alive for the worker whatever the clip does with its
    // own pointer.
    std::shared_ptr<const SoundRecipe::Plan> recipe;
    std::atomic<bool> taken{false};
    std::promise<std::vector<float>> done;
    std::future<std::vector<float>> result = done.get_future();
};

namespace {
// Renders queued recipes in the order they were queued: on one thread that ends with the process,
// or, without worker threads (Jobs), on the game's thread a recipe at a time at the start of each
// frame, within the frame's budget.
class RenderWorker {
public:
    void add(std::shared_ptr<AudioClip::Job> job) {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (Jobs::threaded() && !thread_.joinable()) thread_ = std::thread([this] { loop(); });
            queue_.push_back(std::move(job));
        }
        cv_.notify_one();
    }
    void hold(bool on) {
        {
            std::lock_guard<std::mutex> lock(m_);
            held_ = on;
        }
        cv_.notify_one();
    }
    // The game's thread: recipes while they fit the frame's budget.
    void pump() {
        for (;;) {
            std::shared_ptr<AudioClip::Job> job;
            double expected = 0;
            {
                std::lock_guard<std::mutex> lock(m_);
                if (held_ || queue_.empty()) return;
                expected = rate_.expectMs(double(SoundRecipe::sampleCount(*queue_.front()->recipe)));
                if (!Jobs::mayStart(expected)) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            if (job->taken.exchange(true)) continue;  // rendered already by whoever needed it
            const double t0 = Jobs::nowMs();
            job->done.set_value(renderRecipe(*job->recipe));
            const double ms = Jobs::nowMs() - t0;
            rate_.add(double(SoundRecipe::sampleCount(*job->recipe)), ms);
            Jobs::spent(ms, expected);
        }
    }
    ~RenderWorker() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    void loop() {
        for (;;) {
            std::shared_ptr<AudioClip::Job> job;
            {
                std::unique_lock<std::mutex> lock(m_);
                // Switched to the game's thread meanwhile: the queue is the pump's (a later add wakes it).
                cv_.wait(lock, [this] { return stop_ || (!held_ && !queue_.empty() && Jobs::threaded()); });
                if (stop_) return;  // what is left is rendered by whoever needs it, if anyone
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            if (job->taken.exchange(true)) continue;
            job->done.set_value(renderRecipe(*job->recipe));
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<AudioClip::Job>> queue_;
    std::thread thread_;
    bool stop_ = false;
    bool held_ = false;
    JobRate rate_{1e-4};  // milliseconds per sample until one is measured
};
RenderWorker& worker() {
    static RenderWorker w;
    return w;
}
void pumpRecipes() { worker().pump(); }
const bool g_pumpAdded = [] {
    Jobs::addPump(&pumpRecipes);
    return true;
}();
}  // namespace

// sampleCount_ is declared before samples_ and so is initialised first, reading the size before
// the vector is moved away. The recipe constructor relies on the same order for its plan.
AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), sampleCount_(samples.size()), samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, std::shared_ptr<const SoundRecipe::Plan> recipe)
    : name_(std::move(name)), sampleCount_(SoundRecipe::sampleCount(*recipe)), recipe_(std::move(recipe)) {}

AudioClip::~AudioClip() {
    // Not started yet: the worker will skip it. Being rendered: the worker holds only the recipe,
    // but wait for it rather than leave it running past the clip.
    if (job_ && job_->taken.exchange(true)) job_->result.wait();
}

// The lock is held through the render or the wait, so a second caller blocks and then finds the
// samples ready. Once recipe_ is empty the vector is not written again, which keeps the returned
// reference good for the clip's lifetime.
const std::vector<float>& AudioClip::samples() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recipe_) return samples_;
    if (job_ && job_->taken.exchange(true))
        samples_ = job_->result.get();  // the worker has it: wait for it
    else
        samples_ = renderRecipe(*recipe_);
    job_.reset();
    recipe_.reset();
    return samples_;
}

bool AudioClip::rendered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recipe_) return true;
    // Rendered by the worker (or by the frames' slices): the samples are taken in now.
    if (job_ && job_->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        samples_ = job_->result.get();
        job_.reset();
        recipe_.reset();
        return true;
    }
    return false;
}

void AudioClip::renderInBackground() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing to do once rendered, and a second call must not queue the same recipe twice.
    if (!recipe_ || job_) return;
    job_ = std::make_shared<Job>();
    job_->recipe = recipe_;
    worker().add(job_);
}

void AudioClip::setRenderAhead(bool on) { g_renderAhead = on; }
void AudioClip::holdRenderWorker(bool hold) { worker().hold(hold); }
int AudioClip::recipesRendered() { return g_rendered; }
double AudioClip::renderSeconds() { return double(g_renderNanos.load()) * 1e-9; }

std::shared_ptr<AudioClip> AudioClip::load(const std::string& name, std::string& error) {
    for (const char* ext : {".wav", ".ogg", ".json"}) {
        std::filesystem::path file = Assets::resolve("sounds", name, ext, error);
        // An empty path means the name could not be resolved, which ends the search; a path
        // without a file merely moves on to the next extension.
        if (file.empty()) return nullptr;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if (std::string(ext) == ".json") {
            std::string text;
            if (!Assets::readText(file, text, error)) return nullptr;
            // Only the plan is made here, so a faulty recipe fails the load instead of the first
            // play.
            auto recipe = SoundRecipe::planText(text, file.string(), error);
            if (!recipe) return nullptr;
            auto clip = std::make_shared<AudioClip>(name, std::move(recipe));
            if (g_renderAhead) clip->renderInBackground();
            return clip;
        }
        std::vector<float> samples;
        if (!audio::decodeFile(file, samples, error)) return nullptr;
        return std::make_shared<AudioClip>(name, std::move(samples));
    }
    error = "sound \"" + name + "\": no " + (Assets::contentRoot() / "sounds" / name).string() + ".wav, .ogg or .json";
    return nullptr;
}

namespace {
// The constant exists so that its initialiser registers the loader during static initialisation.
const bool registered = [] {
    Assets::registerKind(AudioClip::kAssetKind, [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        return AudioClip::load(name, error);
    });
    return true;
}();
}  // namespace

}  // namespace eng
