#pragma once
// A command's parameter shape in the words an author reads: "n,i[,e]" becomes
// "number, picture [, effect]". The checker's messages and the command reference share it.
#include <string>
#include <string_view>

std::string ShapeInWords(std::string_view shape);
