// Plot templates (.grf) and fields files (.fields): any text is parsed as
// both; a template that parses writes back to a text that parses to the
// same template, and the fields of a fields file are located without fault.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "diagrams/diagram_catalogue.h"
#include "diagrams/diagram_fields.h"
#include "diagrams/diagram_template.h"

namespace {

// A triangle and a pair of them, to read fields files against.
const qarv::DiagramTemplate& shape(bool pair) {
    static const qarv::DiagramTemplate one =
        qarv::templateForEntry(*qarv::findDiagramEntry("mnFe3CrAl1"));
    static const qarv::DiagramTemplate two =
        qarv::templateForEntry(*qarv::findDiagramEntry("mnuCuNiCoFeCoNits"));
    return pair ? two : one;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qarv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool pair : {false, true}) {
        FieldsParseResult fields = parseFieldsFile(text, shape(pair));
        if (!fields.ok()) continue;
        DiagramTemplate t = shape(pair);
        addFieldSets(t, std::move(fields.sets));
        for (const TemplatePanel& p : t.panels)
            for (const FieldSet& set : p.fieldSets)
                for (const FieldBoundary& f : set.fields) locateInFields(p, f.labelAt);
    }
    const TemplateParseResult parsed = parseTemplate(text);
    if (!parsed.ok()) return 0;
    const std::string written = writeTemplate(parsed.diagram);
    const TemplateParseResult again = parseTemplate(written);
    if (!again.ok() || !(again.diagram == parsed.diagram)) std::abort();
    return 0;
}
