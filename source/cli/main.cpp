// `solenne`: renders, measures and inspects the Solenne plug-in through the
// VST3 interfaces, exactly as a DAW drives it.

#include <cstdio>
#include <exception>

#include "Commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Solenne reverb: render audio and inspect the plug-in without a DAW.", "solenne"};
    app.require_subcommand(1);
    solenne_cli::addInfoCommand(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "solenne: %s\n", e.what());
        return 1;
    }
    return 0;
}
