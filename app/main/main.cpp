/*
 * Builds the application over a default settings store and returns what Run gives.
 */
#include "app/uploader_app.h"

int main(int argc, char** argv) {
    CvelkariuploaderApp app{plat::SettingsStore()};
    return app.Run(argc, argv);
}
