// A library that is no VST plug-in: it exports neither VSTPluginMain nor main.
extern "C" __attribute__((visibility("default"))) int tm1NotAPlugin() { return 42; }
