#include "ResourceSource.h"

#include "StandInImages.h"

namespace fwgen {

namespace {

// One string literal line per HEX line; the text holds only hex digits, ':' and CR LF.
void AppendLiteral(std::string& out, const std::string& text) {
    size_t nPos = 0;
    while (nPos < text.size()) {
        size_t nEnd = text.find('\n', nPos);
        nEnd = nEnd == std::string::npos ? text.size() : nEnd + 1;
        out += "    \"";
        for (size_t i = nPos; i < nEnd; ++i) {
            if (text[i] == '\r')
                out += "\\r";
            else if (text[i] == '\n')
                out += "\\n";
            else
                out += text[i];
        }
        out += "\"\n";
        nPos = nEnd;
    }
}

}  // namespace

std::string MakeResourceSource() {
    std::string out =
        "// Made by fwgen from its table of stand-in images; the build writes it again whenever\n"
        "// the generator changes.\n"
        "#include \"firmware/FirmwareResources.h\"\n\n"
        "namespace firmware {\n\nnamespace {\n\n";
    for (const StandInImage& image : StandInImages()) {
        out += "// " + std::string(image.pszFileName) + "\n";
        out += "const char kImage" + std::to_string(image.nResourceId) + "[] =\n";
        AppendLiteral(out, MakeHexText(image));
        out += "    ;\n\n";
    }
    out += "struct Resource {\n    int nId;\n    std::string_view text;\n};\n\n";
    out += "const Resource kResources[] = {\n";
    for (const StandInImage& image : StandInImages()) {
        std::string name = "kImage" + std::to_string(image.nResourceId);
        out += "    {" + std::to_string(image.nResourceId) + ", {" + name + ", sizeof(" + name +
               ") - 1}},\n";
    }
    out += "};\n\n}  // namespace\n\n";
    out +=
        "std::string_view FindFirmwareResource(int nResourceId) {\n"
        "    for (const Resource& resource : kResources) {\n"
        "        if (resource.nId == nResourceId)\n"
        "            return resource.text;\n"
        "    }\n"
        "    return {};\n"
        "}\n\n}  // namespace firmware\n";
    return out;
}

}  // namespace fwgen
