/*
 * Keeps the operator's answers in one global deque, with at most one entry for each pair of asker
 * and which. Keep replaces an entry and moves it to the back; KeepFirst leaves an existing entry
 * in place. Kept reads an entry, Take reads and removes it, and Drop removes it. The queue is
 * registered with RegisterGlobals so ResetAnswers can clear it.
 */
#include "platform/answers_for_the_tick.h"

#include <deque>
#include <utility>

#include "platform/global_state.h"

namespace {

using Asker = AnswersForTheTick::Asker;
struct Answer {
    Asker asker;
    int which;
    QVariant value;
};
std::deque<Answer> gQueue;  // in the order given

void ResetAnswers() { gQueue.clear(); }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetAnswers);

// A linear search that returns the single match or end(); Keep and KeepFirst never let a second
// entry with the same key exist.
std::deque<Answer>::iterator Find(Asker asker, int which) {
    for (auto it = gQueue.begin(); it != gQueue.end(); ++it)
        if (it->asker == asker && it->which == which) return it;
    return gQueue.end();
}

}  // namespace

void AnswersForTheTick::Keep(Asker asker, QVariant answer, int which) {
    // The older answer is removed first, so the new one joins at the back in the order given.
    Drop(asker, which);
    gQueue.push_back({asker, which, std::move(answer)});
}

bool AnswersForTheTick::KeepFirst(Asker asker, QVariant answer, int which) {
    if (Find(asker, which) != gQueue.end()) return false;
    gQueue.push_back({asker, which, std::move(answer)});
    return true;
}

QVariant AnswersForTheTick::Kept(Asker asker, int which) {
    const auto it = Find(asker, which);
    return it == gQueue.end() ? QVariant() : it->value;
}

QVariant AnswersForTheTick::Take(Asker asker, int which) {
    const auto it = Find(asker, which);
    if (it == gQueue.end()) return {};
    // The value is moved out before erase, because erase invalidates the iterator.
    QVariant value = std::move(it->value);
    gQueue.erase(it);
    return value;
}

void AnswersForTheTick::Drop(Asker asker, int which) {
    const auto it = Find(asker, which);
    if (it != gQueue.end()) gQueue.erase(it);
}
