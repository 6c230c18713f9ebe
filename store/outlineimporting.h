#pragma once

// What an import of an outline asks for and answers (OutlineImport: a dry run, force; what it changed,
// or the problems it was refused for), for MenuStore::importOutline.
#include "outline/outlineimport.h"
