#include "editor/io/mapping_guard.h"

#include <setjmp.h>
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>

#include <atomic>
#include <mutex>

#include "editor/io/log.h"

namespace editor {

namespace {

struct GuardFrame {
    sigjmp_buf env;
    GuardFrame* outer = nullptr;
};

// Innermost active guard of this thread (null when none). Initial-exec TLS
// is read without calls into the dynamic loader, so the handler may read it.
[[gnu::tls_model("initial-exec")]] thread_local GuardFrame* t_frame = nullptr;

struct sigaction g_previous{};
std::atomic<unsigned long> g_caught{0};
std::once_flag g_install_once;

void chain_to_previous(int sig, siginfo_t* info, void* ucontext) {
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction != nullptr) {
            g_previous.sa_sigaction(sig, info, ucontext);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // Default action: a fault raised by the access itself repeats when the
    // handler returns and then kills the process; a sent signal is re-sent.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGBUS, &dfl, nullptr);
    if (info == nullptr || info->si_code <= 0) raise(SIGBUS);
}

void on_sigbus(int sig, siginfo_t* info, void* ucontext) {
    GuardFrame* frame = t_frame;
    // Only faults of the memory system (si_code > 0) are caught; a SIGBUS
    // sent with kill() is not a failed read.
    if (frame != nullptr && info != nullptr && info->si_code > 0) {
        g_caught.fetch_add(1, std::memory_order_relaxed);
        // Leave with the signal mask of the interrupted code: a sanitizer's
        // own handler may have blocked SIGBUS (and more) around this one, and
        // a SIGBUS that stays blocked kills the process at the next fault.
        if (ucontext != nullptr) pthread_sigmask(SIG_SETMASK, &static_cast<ucontext_t*>(ucontext)->uc_sigmask, nullptr);
        siglongjmp(frame->env, 1);
    }
    chain_to_previous(sig, info, ucontext);
}

void install_handler() {
    struct sigaction action{};
    action.sa_sigaction = on_sigbus;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER keeps SIGBUS unblocked while the handler runs; the handler
    // restores the interrupted mask itself, so sigsetjmp saves none (and makes
    // no system call).
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigaction(SIGBUS, &action, &g_previous);
    // A sanitizer that keeps SIGBUS for itself (ASAN_OPTIONS=handle_sigbus=2)
    // ignores the call; say so rather than fail silently.
    struct sigaction now{};
    if (sigaction(SIGBUS, nullptr, &now) != 0 || !(now.sa_flags & SA_SIGINFO) || now.sa_sigaction != on_sigbus) {
        log_line(LogLevel::Warn, "mapping-guard",
                 "the SIGBUS handler could not be installed; a truncated mapped file will crash the process");
    }
}

// Pops this thread's frame on every way out of run_guarded_call.
struct FrameScope {
    GuardFrame* frame;
    explicit FrameScope(GuardFrame* f) : frame(f) {
        f->outer = t_frame;
        t_frame = f;
    }
    ~FrameScope() { t_frame = frame->outer; }
};

}  // namespace

bool run_guarded_call(void (*fn)(void*), void* context) {
    std::call_once(g_install_once, install_handler);
    GuardFrame frame;
    FrameScope scope(&frame);
    if (sigsetjmp(frame.env, 0) != 0) return false;
    fn(context);
    return true;
}

unsigned long mapping_faults_caught() { return g_caught.load(std::memory_order_relaxed); }

}  // namespace editor
