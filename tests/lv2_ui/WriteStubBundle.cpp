// write_stub_bundle DIR UI_TTL UI_LIBRARY STUB_LIBRARY: writes the Turtle of
// a bundle that holds the stand-in DSP library (StubPlugin.cpp) and names
// Solenne's real UI, for the UI's tests in hosts that load plug-ins through
// lilv: the manifest (the plug-in, and the UI with its binary and its own
// description, UI_TTL, as the real manifest has them: lilv lists a plug-in's
// UIs from the manifest alone) and the plug-in's ports, one control input per
// row of the parameter table.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "params/SolenneParams.h"

namespace {

std::string symbolOf(const char* name) {
    std::string symbol;
    for (const char* c = name; *c; ++c)
        symbol += std::isalnum(static_cast<unsigned char>(*c)) ? static_cast<char>(std::tolower(*c)) : '_';
    return symbol;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: write_stub_bundle DIR UI_TTL UI_LIBRARY STUB_LIBRARY\n");
        return 2;
    }
    const std::string dir = argv[1];
    const char* prefixes =
        "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";
    std::ofstream manifest(dir + "/manifest.ttl");
    manifest << prefixes << "<https://www.tamsk.audio/lv2/solenne>\n    a lv2:Plugin ;\n    lv2:binary <"
             << argv[4] << "> ;\n    rdfs:seeAlso <stub.ttl> .\n\n"
             << "<https://www.tamsk.audio/lv2/solenne#ui>\n    a ui:X11UI ;\n    ui:binary <file://"
             << argv[3] << "> ;\n    rdfs:seeAlso <file://" << argv[2] << "> .\n";
    std::ofstream plugin(dir + "/stub.ttl");
    plugin << prefixes << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n\n"
           << "<https://www.tamsk.audio/lv2/solenne>\n    a lv2:Plugin ;\n    doap:name \"Solenne (UI test "
              "stand-in)\" ;\n"
           << "    ui:ui <https://www.tamsk.audio/lv2/solenne#ui> ;\n    lv2:port";
    const char* audio[4][3] = {{"InputPort", "in_l", "In L"},
                               {"InputPort", "in_r", "In R"},
                               {"OutputPort", "out_l", "Out L"},
                               {"OutputPort", "out_r", "Out R"}};
    int index = 0;
    for (const auto& a : audio) {
        plugin << (index ? " , " : " ") << "[\n        a lv2:AudioPort , lv2:" << a[0]
               << " ;\n        lv2:index " << index << " ;\n        lv2:symbol \"" << a[1]
               << "\" ;\n        lv2:name \"" << a[2] << "\"\n    ]";
        ++index;
    }
    const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
    for (int32_t i = 0; i < quorelle::solenne::kNumParams; ++i, ++index) {
        const quorelle::ParamDescriptor& row = rows[i];
        plugin << " , [\n        a lv2:ControlPort , lv2:InputPort ;\n        lv2:index " << index
               << " ;\n        lv2:symbol \"" << symbolOf(row.name) << "\" ;\n        lv2:name \"" << row.name
               << "\" ;\n        lv2:default " << std::to_string(row.defaultValue)
               << " ;\n        lv2:minimum " << std::to_string(row.minValue) << " ;\n        lv2:maximum "
               << std::to_string(row.maxValue)
               << (row.kind == quorelle::kStepped ? " ;\n        lv2:portProperty lv2:integer" : "")
               << "\n    ]";
    }
    plugin << " .\n";
    return manifest && plugin ? 0 : 1;
}
