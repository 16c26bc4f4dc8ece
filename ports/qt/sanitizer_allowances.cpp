#include <dlfcn.h>
#include <link.h>

#include <string_view>

// Qt WebEngine 6.4 frees one of its own objects with a mismatched size and leaks at exit; neither
// is in our code, so the app and the web view test let those two pass and keep every other check.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libQt6WebEngineWidgets.so\n";
}

// Mesa's software GL driver (swrast_dri.so, loaded for the GL context Qt shares with the web
// engine) is unloaded when the display closes, before the leak check: the 240 bytes its globals
// still point to then count as leaked from "<unknown module>". A driver still loaded is kept to
// the end of the process, so its memory stays reachable as it really is.
extern "C" void zdv_keep_graphics_drivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
