// Errors end at the host boundary: every callback into the host runs its body through guarded(),
// which turns an exception into the callback's neutral answer. The host's frames cannot unwind.
#pragma once

template <class Result, class Body>
Result guarded(Result onFailure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return onFailure;
    }
}

template <class Body>
void guarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}
