#include "folderrecord.h"

#include "sectionline.h"

#include <pstreams/pstream.h>

namespace folderrecord {

std::string freshId() {
    redi::ipstream uuidgen("uuidgen");
    std::string line;
    std::getline(uuidgen, line);
    uuidgen.close();
    return line;
}

std::string text(const std::string& id, const std::string& name) {
    return sectionline::headerLine(id) +
           "\n"
           "AniIcon = mm_folder01_ani.g\n"
           "Attribute = 8\n"
           "BigIcon = mm_folder01_std.g\n"
           "FixedAllPosition = 0\n"
           "FixedPosition = 0\n"
           "Icon = \n"
           "Name = " +
           name + "\nType = 1\n";
}

} // namespace folderrecord
