// The termination signals' handler: it only marks that a signal came; the
// backends look at the mark as they collect their events.
#include "platform/termination_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

// A signal handler can reach nothing but what lives as long as the process:
// this mark is the one such thing, written by the handler, read by the backends.
volatile sig_atomic_t signalPending = 0;

void OnTerminationSignal(int signal) {
  if (signal == SIGINT && signalPending) {
    // Asked twice: the run is not taking its messages. End as Ctrl+C would.
    ::signal(SIGINT, SIG_DFL);
    raise(SIGINT);
    return;
  }
  signalPending = 1;
}

} // namespace

void CatchTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // System calls go on after the mark is made; the backends see it at their next poll.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT})
    sigaction(signal, &action, nullptr);
}

bool TakeTerminationSignal() {
  if (!signalPending) return false;
  signalPending = 0;
  return true;
}

bool TerminationSignalPending() { return signalPending != 0; }
