/* The floor of this stack with the client's own view settings: a GTK 3 window holding one
 * WebKitGTK 4.1 web view with the web-process sandbox on, no GL compositing and the
 * document-viewer cache model (as the client's view), loading a tiny page. It prints the
 * milliseconds from the kernel's start of the process to the page's first paint (a
 * requestAnimationFrame followed by a task), on the clock the client's first-paint stamps use,
 * then either exits or, with --idle SECONDS, stays open so that its processes' memory can be
 * read. Built and run by bench/client/startup.bench.mjs. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

static int idle_seconds;

static double boot_clock_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* The process's start time on the boot clock: field 22 of /proc/self/stat, in clock ticks. */
static double process_start_ms(void) {
    char line[1024];
    FILE *stat = fopen("/proc/self/stat", "r");
    if (!stat) return boot_clock_ms();
    size_t length = fread(line, 1, sizeof line - 1, stat);
    fclose(stat);
    line[length] = '\0';
    char *field = strrchr(line, ')');
    if (!field) return boot_clock_ms();
    unsigned long long ticks = 0;
    for (int index = 2; index <= 22 && field; ++index) {
        field = strchr(field + 1, ' ');
        if (index == 21 && field) ticks = strtoull(field + 1, NULL, 10);
    }
    return ticks * 1e3 / sysconf(_SC_CLK_TCK);
}

static gboolean quit(gpointer data) {
    (void)data;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

static void on_painted(WebKitUserContentManager *m, WebKitJavascriptResult *r, gpointer start) {
    (void)m;
    (void)r;
    printf("first-paint %.1f\n", boot_clock_ms() - *(double *)start);
    fflush(stdout);
    g_timeout_add_seconds(idle_seconds, quit, NULL);
}

int main(int argc, char **argv) {
    static double start;
    start = process_start_ms();
    if (argc > 2 && strcmp(argv[1], "--idle") == 0) idle_seconds = atoi(argv[2]);
    gtk_init(&argc, &argv);
    WebKitWebContext *context = webkit_web_context_new();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitUserContentManager *content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::painted", G_CALLBACK(on_painted), &start);
    webkit_user_content_manager_register_script_message_handler(content, "painted");
    WebKitWebView *view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                       "user-content-manager", content, NULL));
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    webkit_web_view_load_html(view,
        "<!DOCTYPE html><html><body><div>hello</div><script>"
        "requestAnimationFrame(() => setTimeout(() => "
        "window.webkit.messageHandlers.painted.postMessage(1), 0));"
        "</script></body></html>", "about:blank");
    gtk_main();
    return 0;
}
