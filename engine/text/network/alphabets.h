// What the outputs of each built-in network stand for, in output order.
//
// Size and baseline are lost in the grid, so readers fold look-alikes into one class wherever the
// alphabet lacks the character: c o p s u v w x z into their capitals; 0 into O; l, sans-serif I
// and both slashes into "|"; the apostrophe into the comma; the underscore into the hyphen.
#pragma once

#include <array>
#include <string_view>

#include "engine/records/network_slots.h"

namespace eqpx {

// In the detectors and the embossed window finder, M is a match.
inline constexpr char kMatchLabel = 'M';
// In the detectors, the specialists and the card readers, G is garbage, never the letter.
inline constexpr char kGarbageLabel = 'G';
// In the generic Latin network, this says "one of `symbol_network_characters`".
inline constexpr char kSymbolLabel = '\\';
// In the diacritic network, this says "no mark".
inline constexpr char kNoMarkLabel = '&';

inline constexpr std::array<std::string_view, char_slot::kCount> kCharAlphabets = {
    "",
    "0123456789CP-/",  // The symbols are transit, on-us, dash and amount.
    "MG",
    "MG",
    "MG",
    "MG",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabdefghijkmnqrty123456789!\"#$%&()*+,-.:;<=>?@[]^{|}~\\`",
    "HMVWG",
    "56G",
    "ODG",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabdefghijkmnqrty123456789!\"#$%&()*+,-.:;<=>?@[]^{|}~\\`",
    "^:'`v.o\"~,)(/-_&",
    "AOaoBdPp?!<>ELCRT",
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<",
    "0123456789-/",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,-",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/,.",
    "ABCDEFGHJKLMNOPQRSTUVWXYZabdefghijkmnpqrtuy0123456789|-.,",
    "!\"#$%&()*+,-.123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^abdefghijkmnpqrtuy{|}~",
    "O123456789.,-|$()+#",
    "ABCDEFGHJKLMNOPQRSTUVWXYZ|.,-()",
    "ABCDEFGHJKLMNOPQRSTUVWXYZ123456789-|,.$()+#",
    "ABCDEFGHJKLMNOPQRSTUVWXYZabdefghijkmnpqrtuy123456789|-.,$()+#",
    "!\"#$%&()*+,-.123456789:;<=>?@ABCDEFGHJKLMNOPQRSTUVWXYZ[]^abdefghijkmnpqrtuy{|}~",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz012345678",
    "M",
    "0123456789",
    "0123456789/G",
    "0123456789G",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabdefghijkmnqrty123456789!\"#$%&()*+,-.:;<=>?@[]^{|}~`",
};

// The symbol network's labels are stand-ins for these Windows-1252 characters:
// Æ Œ æ œ ß ð Þ þ ¿ ¡ « » € £ © ® ™
inline constexpr std::string_view symbol_network_characters =
    "\xC6\x8C\xE6\x9C\xDF\xF0\xDE\xFE\xBF\xA1\xAB\xBB\x80\xA3\xA9\xAE\x99";

// Where a character's top points: up, right (turned clockwise), down, left.
inline constexpr std::string_view kDirectionAlphabet = "URDL";

// Hand print, machine print.
inline constexpr std::string_view kPrintKindAlphabet = "HM";

}  // namespace eqpx
