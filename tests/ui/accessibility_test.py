#!/usr/bin/python3
"""The real window on the AT-SPI bus, as a screen reader sees it.

Starts a virtual display, a sandbox serving the demo accounts and the window (with a settings
file naming the demo user and sender line), then reads the window's accessibility tree:
every control that takes the focus has a name and a role, the boxes the settings fill are
filled and the password is not, and the focus starts in the password box. Then it sends an
SMS with the keyboard alone: keys go in through the accessibility bus's own keyboard
synthesis, Tab moves between the controls, Insert on the recipients list opens the box that
adds a number, Enter presses SendSMS, and the result area tells of the batch, with an event a
screen reader hears. Then a whole campaign, again with keys alone: the campaign dialog
opened, the window's list chosen, planned and started, the sends tab walked to «ادامه ارسال»,
and the delivery report shown, searched and refreshed. Last, the history, the opt-out list and
the received messages open from their buttons with Enter, every control of theirs that takes the
focus is named, a number typed into the opt-out list is added with Enter, and the received
messages' line tells of the sync their opening made.

Every wait is for what the bus says: it wakes at each event a screen reader would hear (the
focus, a text, a window or a child come or changed) and looks again, within one budget for
the whole test, below the test command's own limit.

Usage: accessibility_test.py WINDOW SANDBOX ACCOUNTS. It runs itself again inside its own
D-Bus session (dbus-run-session); where no session can start it is skipped (exit 77).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
# For the whole test, under the test command's 180 s: a loaded machine is slow, not stuck.
BUDGET_S = int(os.environ.get("A11Y_BUDGET", 160))
# What wakes a wait: the bus's events that tell of a change a condition may look for.
WAKE_EVENTS = ("object:state-changed", "object:text-changed", "object:children-changed",
               "object:property-change", "object:selection-changed", "window")
TITLE = "SMS Web Service Sample Client"
INSIDE_SESSION = "SMSDESK_ACCESSIBILITY_TEST_SESSION"

# X keysyms
TAB, RETURN, INSERT, DOWN, ESCAPE = 0xFF09, 0xFF0D, 0xFF63, 0xFF54, 0xFF1B


def fail(message):
    print("accessibility test: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


class Waits:
    """Waits on the bus's events: each one heard wakes the wait, which looks again. A look is
    also taken now and then, for a change no event tells of (an application joining the
    desktop), and the whole test shares one budget."""

    def __init__(self):
        self.end = time.monotonic() + BUDGET_S
        self.heard = 0

    def listen(self, pyatspi):
        pyatspi.Registry.registerEventListener(self._hear, *WAKE_EVENTS)

    def _hear(self, _event):
        self.heard += 1

    def until(self, what, condition):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while True:
            while context.iteration(False):
                pass
            value = condition()
            if value:
                return value
            if time.monotonic() > self.end:
                fail("ran out of time waiting for " + what)
            woken = []

            def wake():
                woken.append(True)
                return False
            source = GLib.timeout_add(500, wake)
            heard = self.heard
            while self.heard == heard and not woken:
                context.iteration(True)
            if not woken:
                GLib.source_remove(source)


WAITS = Waits()


def wait_for(what, condition):
    return WAITS.until(what, condition)


def run_in_own_session():
    marker = tempfile.NamedTemporaryFile(prefix="smsdesk-a11y-", delete=False)
    marker.close()
    os.unlink(marker.name)
    env = dict(os.environ, **{INSIDE_SESSION: marker.name})
    if shutil.which("dbus-run-session") is None:
        print("accessibility test: SKIPPED: dbus-run-session is not installed, so no D-Bus "
              "session can start")
        return SKIP
    status = subprocess.call(["dbus-run-session", "--", sys.executable] + sys.argv, env=env)
    if not os.path.exists(marker.name):
        print("accessibility test: SKIPPED: no D-Bus session could start (dbus-run-session "
              "exited with %d before the test ran)" % status)
        return SKIP
    os.unlink(marker.name)
    return status


class Processes:
    """Every child started, stopped on the way out whatever happens."""

    def __init__(self):
        self.children = []

    def start(self, command, **kwargs):
        child = subprocess.Popen(command, **kwargs)
        self.children.append(child)
        return child

    def stop_all(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()


def start_display(processes):
    for _ in range(3):
        xvfb = processes.start(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
        number = xvfb.stdout.readline().decode().strip()
        if number and xvfb.poll() is None:
            return ":" + number
    fail("Xvfb did not start")


def start_sandbox(processes, sandbox, accounts):
    child = processes.start([sandbox, "--listen", "127.0.0.1:0", "--accounts", accounts],
                            stdout=subprocess.PIPE, text=True)
    line = child.stdout.readline()
    if "listening on " not in line:
        fail("the sandbox did not start: " + line)
    return line.split("listening on ", 1)[1].strip()


def main():
    if INSIDE_SESSION not in os.environ:
        return run_in_own_session()
    open(os.environ[INSIDE_SESSION], "w").close()
    window_program, sandbox, accounts = sys.argv[1:4]

    processes = Processes()
    folders = []
    try:
        display = start_display(processes)
        # The bus's registry daemon synthesises the keys; it must know the display before
        # D-Bus starts it.
        subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + display], check=True)
        os.environ["DISPLAY"] = display
        import pyatspi  # connects to the accessibility bus, which D-Bus starts now

        WAITS.listen(pyatspi)

        endpoint = start_sandbox(processes, sandbox, accounts)
        config = tempfile.mkdtemp(prefix="smsdesk-a11y-config-")
        folders.append(config)
        os.makedirs(os.path.join(config, "smsdesk"))
        with open(os.path.join(config, "smsdesk", "smsdesk.conf"), "w") as settings:
            settings.write("user = demo\nsender = 30001234\n")
        # The send journal, campaigns among it, goes in the state folder: this test's own.
        env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   SMSDESK_ENDPOINT=endpoint, XDG_CONFIG_HOME=config,
                   XDG_STATE_HOME=os.path.join(config, "state"), LANG="C.UTF-8")
        env.pop("QT_QPA_PLATFORM", None)
        # libxkbcommon-x11 reads the X server's atom names with strndup, which stops at its
        # length: strict string checks would take that for reading past a C string.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        # Asked once before the window starts, as a screen reader already running would:
        # the window must still be found when it comes.
        if application(pyatspi) is not None:
            fail("another smsdesk is already on this accessibility bus")
        window = processes.start([window_program], env=env, stderr=subprocess.PIPE, text=True)
        try:
            check_window(pyatspi, env, window)
        except SystemExit:
            if window.poll() is None:
                window.terminate()
                window.wait(5)
            print("the window's standard error:\n" + window.stderr.read(), file=sys.stderr)
            raise
    finally:
        processes.stop_all()
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
    print("accessibility test: passed")
    return 0


def application(pyatspi):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "smsdesk":
            return app
    return None


def descendants(node):
    yield node
    for child in node:
        if child is not None:
            yield from descendants(child)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def check_window(pyatspi, env, window):
    def started():
        if window.poll() is not None:
            fail("the window exited before it showed")
        return application(pyatspi)
    app = wait_for("the window on the accessibility bus", started)
    frame_ready = lambda: any(node.getRoleName() == "push button" and node.name
                              for node in descendants(app))
    wait_for("the window's controls", frame_ready)

    # Every control that takes the focus is named and has a role a screen reader knows.
    focusable = [node for node in descendants(app)
                 if node.getState().contains(pyatspi.STATE_FOCUSABLE)
                 and node.getState().contains(pyatspi.STATE_SHOWING)]
    if len(focusable) < 13:
        fail("only %d focusable controls: %s" % (len(focusable), [n.name for n in focusable]))
    for node in focusable:
        if not node.name.strip():
            fail("a focusable %s has no name" % node.getRoleName())
        if node.getRole() in (pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID):
            fail("%r has no role" % node.name)
    named = {node.name: node for node in focusable}

    def control(name):
        if name not in named:
            fail("no focusable control named %r among %s" % (name, sorted(named)))
        return named[name]

    user, password = control("نام کاربری"), control("کلمه عبور")
    sender, message = control("شماره فرستنده"), control("متن پیامک")
    recipients, result = control("گیرندگان"), control("نتیجه")
    if text_of(user) != "demo" or text_of(sender) != "30001234":
        fail("the settings file did not fill the boxes: %r, %r" % (text_of(user), text_of(sender)))
    if password.getRole() != pyatspi.ROLE_PASSWORD_TEXT or text_of(password):
        fail("the password box is not an empty password box")
    if "پیامک" not in message.description:
        fail("the message box is not described by its cost: %r" % message.description)
    if not recipients.description or not result.description:
        fail("the recipients list and the result area have no description")

    # No window manager runs on the virtual display; xdotool gives the window the input focus
    # as one would, and then only keys follow.
    focus_window = ["xdotool", "search", "--sync", "--name", TITLE, "windowfocus", "--sync"]
    subprocess.run(focus_window, env=env, check=True, stdout=subprocess.DEVNULL)
    # A list's rows and a table's cells keep their focused state after the list has lost the
    # focus; the controls themselves say it right.
    def focused():
        return next((node for node in descendants(app)
                     if node.getState().contains(pyatspi.STATE_FOCUSED)
                     and node.getRole() not in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL)), None)
    # The settings named the user: the password is what is left to type.
    wait_for("the focus in the password box", lambda: focused() == password)

    announced = []
    listener = lambda event: announced.append(event.any_data) if event.source == result else None
    pyatspi.Registry.registerEventListener(listener, "object:text-changed:insert")

    def key(keysym):
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)

    def type_text(text):
        pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)

    def tab_to(node):
        key(TAB)
        wait_for("the focus on %r" % node.name, lambda: focused() == node)

    type_text("demo-pass")
    wait_for("the password typed", lambda: password.queryText().characterCount == 9)
    tab_to(sender)
    tab_to(message)
    type_text("salam")
    wait_for("the message typed", lambda: text_of(message) == "salam")
    tab_to(control("ارسال فلش"))
    tab_to(recipients)

    key(INSERT)
    wait_for("the box that adds a number", lambda: next(
        (n for n in app if n is not None and n.getRoleName() == "dialog"), None))
    type_text("09121234567")
    key(RETURN)
    wait_for("the number in the list",
             lambda: [row.name for row in recipients] == ["09121234567"])
    subprocess.run(focus_window, env=env, check=True, stdout=subprocess.DEVNULL)
    wait_for("the focus back on the list", lambda: focused() == recipients)
    tab_to(control("شناسه پیامک SmsId"))
    tab_to(control("ارسال پیامک"))
    key(RETURN)

    success = "ارسال با موفقيت انجام شد"
    wait_for("the send's result", lambda: text_of(result).startswith(success))
    if "SmsId = " not in text_of(result):
        fail("the result has no batch id: %r" % text_of(result))

    def heard():
        return any(success in str(text) for text in announced)
    wait_for("the result announced on the bus", heard)

    send_campaign_with_keys(pyatspi, env, app, focused, key, type_text, named)
    check_record_dialogs(pyatspi, env, app, focus_window, focused, key, type_text, control)


def send_campaign_with_keys(pyatspi, env, app, focused, key, type_text, named):
    """A campaign to the window's list, planned, run and reported, with keys alone."""
    def tab_until(name, presses=30):
        for _ in range(presses):
            node = focused()
            if node is not None and node.name == name:
                return node
            before = node
            key(TAB)
            wait_for("the focus to move on from %r towards %r" % (before and before.name, name),
                     lambda: focused() != before)
        fail("Tab never reached %r" % name)

    def find(condition):
        return next((node for node in descendants(app) if node is not None and condition(node)), None)

    # A label reads its text as its name, or, when it is named for what it holds (the
    # report's totals), as its description.
    def label_text(node):
        if node.getRole() != pyatspi.ROLE_LABEL:
            return ""
        return node.description if node.description else node.name

    def text_starting(prefix):
        return lambda: find(lambda node: label_text(node).startswith(prefix))

    # A chord, through the X server's test extension: the bus synthesises a key press by
    # its code, which differs between keyboards, and xdotool finds the codes itself.
    def chord(keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", keys], env=env, check=True)

    tab_until("ارسال به فهرست")
    key(RETURN)
    dialog = wait_for("the campaign dialog", lambda: next(
        (n for n in app if n is not None and n.name == "ارسال به فهرست"), None))
    subprocess.run(["xdotool", "search", "--sync", "--name", "^ارسال به فهرست$", "windowfocus", "--sync"],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    wait_for("the focus in the campaign dialog", lambda: focused() is not None
             and any(node == focused() for node in descendants(dialog)))

    # The window's own list, by the arrow key within the two sources.
    tab_until("فهرست از فایل")
    key(DOWN)
    wait_for("the window's list chosen", lambda: focused() is not None
             and focused().name == "فهرست گیرندگان پنجره"
             and focused().getState().contains(pyatspi.STATE_CHECKED))
    tab_until("بررسی فهرست")
    key(RETURN)
    wait_for("the plan's counts", text_starting("سطرها: 1، درست: 1"))
    tab_until("شروع ارسال")
    key(RETURN)
    wait_for("the campaign's end", lambda: find(lambda node: label_text(node).endswith("همه دسته‌ها پذیرفته شد")))

    # The sends tab: the table, then «ادامه ارسال» a Tab away.
    table = tab_until("ارسال‌ها به فهرست")
    if table.getRole() != pyatspi.ROLE_TABLE:
        fail("the sends table is a %s" % table.getRoleName())
    tab_until("ادامه ارسال برگزیده", presses=2)

    # The delivery report, by Ctrl+Tab: searched, then refreshed from the service.
    chord("ctrl+Tab")
    wait_for("the report's totals", text_starting("رسیده به گوشی: "))
    search = tab_until("جستجوی گیرنده")
    type_text("0912")
    wait_for("the search typed", lambda: text_of(search) == "0912")
    report = tab_until("گیرندگان و وضعیت تحویل")
    wait_for("the searched recipient in the report", lambda: report.queryTable().nRows == 1)
    # The refresh asks the service: its button is off until the answer is in, then on again.
    refresh = tab_until("تازه کردن گزارش")
    changes = []

    def heard(event):
        if event.source == refresh and event.type.endswith(("enabled", "sensitive")):
            changes.append(bool(event.detail1))
    pyatspi.Registry.registerEventListener(heard, "object:state-changed")
    key(RETURN)
    wait_for("the refresh asked and answered", lambda: False in changes and changes[-1])
    # Closed, so that the focus a screen reader follows is the main window's again.
    key(ESCAPE)
    wait_for("the campaign dialog closed", lambda: next(
        (n for n in app if n is not None and n.name == "ارسال به فهرست"
         and n.getState().contains(pyatspi.STATE_SHOWING)), None) is None)


def named_focusable(pyatspi, dialog):
    """The dialog's controls that take the focus, each of which must have a name."""
    nodes = [node for node in descendants(dialog)
             if node.getState().contains(pyatspi.STATE_FOCUSABLE)
             and node.getState().contains(pyatspi.STATE_SHOWING)
             and node.getRole() not in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL,
                                        pyatspi.ROLE_TABLE_COLUMN_HEADER)]
    for node in nodes:
        if not node.name.strip():
            fail("a focusable %s of %r has no name" % (node.getRoleName(), dialog.name))
    return {node.name: node for node in nodes}


def check_record_dialogs(pyatspi, env, app, focus_window, focused, key, type_text, control):
    """The history and the opt-out list, opened and used with keys alone."""
    def dialog_named(title):
        return lambda: next((n for n in app if n is not None and n.name == title
                             and n.getState().contains(pyatspi.STATE_SHOWING)), None)

    def press(button, title):
        subprocess.run(focus_window, env=env, check=True, stdout=subprocess.DEVNULL)
        for _ in range(20):
            if focused() == button:
                break
            key(TAB)
            time.sleep(0.05)
        wait_for("the focus on %r" % button.name, lambda: focused() == button)
        key(RETURN)
        dialog = wait_for("the %r window" % title, dialog_named(title))
        # No window manager moves the input focus to a new window: xdotool does, as one would.
        subprocess.run(["xdotool", "search", "--sync", "--name", title, "windowfocus", "--sync"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        return dialog

    history = press(control("ارسال‌های پیشین"), "ارسال‌های پیشین")
    wait_for("the history's controls", lambda: len(named_focusable(pyatspi, history)) >= 4)
    controls = named_focusable(pyatspi, history)
    for name in ("ارسال‌های دفتر ارسال", "بررسی ارسال‌های نامعلوم"):
        if name not in controls:
            fail("the history has no control named %r among %s" % (name, sorted(controls)))
    key(ESCAPE)
    wait_for("the history closed", lambda: dialog_named("ارسال‌های پیشین")() is None)

    opt_outs = press(control("فهرست لغو اشتراک"), "فهرست لغو اشتراک")
    wait_for("the opt-out list's controls", lambda: len(named_focusable(pyatspi, opt_outs)) >= 4)
    controls = named_focusable(pyatspi, opt_outs)
    number = controls.get("شماره تازه لغو اشتراک")
    if number is None:
        fail("the opt-out list has no number box among %s" % sorted(controls))
    wait_for("the focus in the number box", lambda: focused() == number)
    type_text("09127654321")
    key(RETURN)
    numbers = controls["شماره‌های لغو اشتراک"]
    wait_for("the number in the opt-out list",
             lambda: [row.name for row in descendants(numbers)
                      if row.getRole() == pyatspi.ROLE_LIST_ITEM] == ["09127654321"])
    key(ESCAPE)
    wait_for("the opt-out list closed", lambda: dialog_named("فهرست لغو اشتراک")() is None)

    # The phone book: its groups, its table and what acts on them, each named.
    phone_book = press(control("دفترچه تلفن"), "دفترچه تلفن")
    wait_for("the phone book's controls", lambda: len(named_focusable(pyatspi, phone_book)) >= 6)
    controls = named_focusable(pyatspi, phone_book)
    for name in ("گروه‌ها", "جستجو در دفترچه", "مخاطبان", "درون‌ریزی فهرست", "افزودن مخاطب",
                 "افزودن به گیرندگان", "گروه تازه"):
        if name not in controls:
            fail("the phone book has no control named %r among %s" % (name, sorted(controls)))
    key(ESCAPE)
    wait_for("the phone book closed", lambda: dialog_named("دفترچه تلفن")() is None)

    # The received messages: synced as the dialog opens, every control named.
    inbox = press(control("پیام‌های دریافتی"), "پیام‌های دریافتی")
    wait_for("the inbox's controls", lambda: len(named_focusable(pyatspi, inbox)) >= 6)
    controls = named_focusable(pyatspi, inbox)
    for name in ("جستجو در پیام‌های دریافتی", "فقط خوانده‌نشده", "فهرست پیام‌های دریافتی", "پاسخ",
                 "علامت خوانده‌شده", "همگام‌سازی"):
        if name not in controls:
            fail("the inbox has no control named %r among %s" % (name, sorted(controls)))
    # The line is named for what it is, and reads what it says as its description.
    wait_for("the inbox synced", lambda: next(
        (n for n in descendants(inbox) if n.getRole() == pyatspi.ROLE_LABEL
         and n.description.startswith("آخرین همگام‌سازی: ")), None))


if __name__ == "__main__":
    sys.exit(main())
