// TEMPORARY, until the picture maker has its own path for one thread (engine/render/SdlCanvas*):
// the browser build has no threads, and a std::thread there fails to start. This runs a thread's
// function to its end where it is started, so a preload batch's "worker" makes its pieces at once
// and its join finds it done. Only for work that never waits for another thread (the sound
// renderer's worker waits, so platform::start() turns rendering ahead off instead).
// Remove this file once SdlCanvas asks platform::workerThreads().
#include <pthread.h>

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*start)(void*), void* arg) {
    static unsigned long next = 1;
    *thread = (pthread_t)(next++);
    start(arg);
    return 0;
}

int pthread_join(pthread_t, void** result) {
    if (result) *result = nullptr;
    return 0;
}

int pthread_detach(pthread_t) { return 0; }

}  // extern "C"
