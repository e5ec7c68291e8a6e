#pragma once
// Posting an event message when the receiving thread's queue is full: the
// platform bounds the posted messages a thread holds (10,000 by default), and
// a burst of agent events can meet that bound while the page's thread is busy.
// The post is tried again until the queue takes it or the time allowed has
// passed; any other refusal (the window is gone) ends at once.

#include <chrono>

namespace OrvexWebAPI {

enum class PostOutcome { Posted, QueueFull, Refused };

// post() answers a PostOutcome; pause() waits a little before the next try.
// True when posted.
template <class Post, class Pause>
bool PostWithRetry(Post&& post, Pause&& pause, std::chrono::steady_clock::duration allowed) {
    const auto deadline = std::chrono::steady_clock::now() + allowed;
    for (;;) {
        const PostOutcome outcome = post();
        if (outcome != PostOutcome::QueueFull) return outcome == PostOutcome::Posted;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pause();
    }
}

}  // namespace OrvexWebAPI
