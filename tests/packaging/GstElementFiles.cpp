// Prints, for each GStreamer element named on the command line, the element and the file of the
// plugin that provides it ("mp4mux /usr/lib/.../libgstisomp4.so"), one a line. Exits 1 when an
// element is not installed.
#include <gst/gst.h>

#include <cstdio>

int main(int argc, char** argv) {
    gst_init(nullptr, nullptr);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        GstElementFactory* factory = gst_element_factory_find(argv[i]);
        GstPlugin* plugin = factory != nullptr
                                ? gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(factory))
                                : nullptr;
        const gchar* file = plugin != nullptr ? gst_plugin_get_filename(plugin) : nullptr;
        if (file != nullptr) {
            std::printf("%s %s\n", argv[i], file);
        } else {
            std::fprintf(stderr, "no installed GStreamer element %s\n", argv[i]);
            status = 1;
        }
        if (plugin != nullptr) gst_object_unref(plugin);
        if (factory != nullptr) gst_object_unref(factory);
    }
    return status;
}
