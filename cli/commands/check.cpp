#include "blockoutput.h"
#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "jsonlist.h"
#include "menufindings.h"

#include <ostream>
#include <string>

int command::check(CliContext& context) {
    // What the next change will leave alone in the history is said here too: check is where a user
    // looks first.
    context.sayDistrustedChanges();
    MenuFindings check;
    std::string why;
    if (!check.check(*context.store, why))
        return context.failed(why);
    // The JSON list goes out finding by finding, as the lines do: a menu with many long findings is
    // never held as one document.
    JsonList list(context.out);
    const FieldText shown = context.fieldText();
    // The lines go out in large blocks, each made in one reused buffer: some name a thousand folders.
    BlockOutput out(context.out);
    std::string line;
    for (const CheckFinding& finding : check.findings()) {
        if (context.args.json) {
            list.add(clijson::finding(check.graph(), finding));
            continue;
        }
        line.assign(finding.kind).push_back('\t');
        check.appendFields(line, finding, shown);
        line.push_back('\n');
        out.append(line);
    }
    out.flush();
    if (context.args.json)
        list.finish();
    return check.hasFault() ? 1 : 0;
}
