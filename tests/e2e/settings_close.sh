# Closing the program's window as a desktop would, for the settings tests (sourced after lib.sh).
#   request_close       sends the close request to the main window
#   close_program       sends it and waits for the program to end
#   expect_clean_exits  fails unless every program closed so far ended with status 0

# There is no window manager under Xvfb to turn a close request into WM_DELETE_WINDOW, so a
# small client sends it as one would (xdotool's windowclose destroys the window instead).
cc -x c -o "$E2E_TMP/close-window" - -lX11 <<'EOF'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv)
{
    Display* display = argc == 2 ? XOpenDisplay(NULL) : NULL;
    if (!display) return 1;
    const Window window = strtoul(argv[1], NULL, 0);
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
}
EOF

request_close() {
  "$E2E_TMP/close-window" "$E2E_WINDOW" || e2e_fail "could not send the close request"
}

program_ended() { ! kill -0 "$E2E_APP_PID" 2>/dev/null; }

# Closes the window and waits for the program to end; keeps its exit status.
exit_statuses=()
close_program() {
  request_close
  e2e_wait program_ended || e2e_fail "the window did not close"
  local status=0
  wait "$E2E_APP_PID" || status=$?
  E2E_APP_PID=
  exit_statuses+=("$status")
}

# Checked last, so that a crash on the way out does not hide what the test saw before it.
expect_clean_exits() {
  local status
  for status in "${exit_statuses[@]}"; do
    [ "$status" = 0 ] || e2e_fail "the program ended with status ${exit_statuses[*]}"
  done
}
