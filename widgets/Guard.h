#pragma once

#include <functional>

// Runs the body of an event handler. An error raised inside it (the store's,
// the tree's or a file's) ends the handler there and is shown in the
// application error box; the event loop then goes on.
void guarded(const std::function<void()> &body);

// The same as a slot, for connect(): each call runs body inside guarded().
template <class Body> auto guardedSlot(Body body)
{
    return [body] { guarded(body); };
}
