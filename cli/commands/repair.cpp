/*
 * Has the store repair the menu, or only plan it on a dry run, then prints the mends. JSON
 * elements go out one by one through the list, plain lines through the block buffer.
 */
#include "blockoutput.h"
#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "jsonlist.h"
#include "menufindings.h"
#include "menustore.h"

#include <ostream>
#include <string>

int command::repair(CliContext& context) {
    const CliArguments& args = context.args;
    MenuStore& store = *context.store;
    // Receives the repair the mends belong to. It must live until the loop ends, as the mends are
    // printed with its graph.
    std::unique_ptr<MenuRepair> planned;
    std::vector<RepairMend> mends;
    StoreResult repaired = store.repair(args.into, args.dryRun, mends, &planned, args.force);
    if (!repaired) {
        context.written(repaired);
        if (repaired.refusal == StoreRefusal::Unreadable)
            context.say("'velmora-cli paths' shows where each file goes; repair --force mends without it");
        return 1;
    }
    // Dereferenced only past the refusal check above.
    const MenuRepair& repair = *planned;
    JsonList list(context.out);
    const FieldText shown = context.fieldText();
    BlockOutput out(context.out); // the lines, written in large blocks
    std::string text;             // each line, made in one reused buffer
    for (const RepairMend& mend : mends) {
        if (args.json) {
            nlohmann::json line = clijson::finding(repair.graph(), mend);
            line["action"] = mend.action;
            // npos stands for no node, so it must not reach the graph lookup; the key is then left
            // out.
            if (mend.becomes != MenuGraph::npos)
                line["becomes"] = clijson::node(repair.graph(), mend.becomes);
            if (!mend.reason.empty())
                line["reason"] = mend.reason;
            list.add(line);
        } else {
            // assign drops the previous line, so the buffer starts afresh for each mend.
            text.assign(mend.action).append(1, '\t').append(mend.kind).push_back('\t');
            appendMendFields(text, repair, mend, shown);
            text.push_back('\n');
            out.append(text);
        }
    }
    // Without this, lines still held in the block would not be written before the command returns.
    out.flush();
    if (args.json)
        list.finish();
    return 0;
}
