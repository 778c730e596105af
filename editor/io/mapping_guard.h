// Turns the SIGBUS that a read of a memory-mapped file raises when the file
// was truncated underneath into a failed call instead of a dead process.
//
//   bool ok = editor::run_guarded([&] { std::memcpy(dst, mapped + pos, n); });
//
// The handler is installed once (on the first call) and is thread-safe: each
// thread has its own stack of active guards, so a fault is caught only by a
// guard on the faulting thread. A SIGBUS on a thread with no active guard goes
// to whatever handler was installed before (or the default action: a crash).
//
// Under AddressSanitizer keep ASAN_OPTIONS handle_sigbus at its default (1):
// with 2 the sanitizer refuses the handler (a warning is logged once).
//
// On a fault, control comes back out of run_guarded without unwinding the
// guarded code: it must not have objects with destructors (locks, strings,
// vectors) live inside it while it touches mapped bytes. Write into storage
// owned and sized outside the guard, as in the memcpy above.
#pragma once

#include <type_traits>
#include <utility>

namespace editor {

// Runs fn(context); false when a read fault interrupted it.
bool run_guarded_call(void (*fn)(void*), void* context);

// Runs `f()`; false when a read fault interrupted it.
template <class F>
bool run_guarded(F&& f) {
    using Fn = std::remove_reference_t<F>;
    return run_guarded_call([](void* context) { (*static_cast<Fn*>(context))(); },
                            const_cast<void*>(static_cast<const void*>(&f)));
}

// Number of faults caught on any thread since the process started (for tests
// and diagnostics).
unsigned long mapping_faults_caught();

}  // namespace editor
