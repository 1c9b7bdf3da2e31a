/*
 * Gathers the faces of one font set and hands them out at random, in proportion to their weights.
 * The constructor expands each family's pattern to files, opens them, lowers the weight of italic
 * and bold faces, and then adds faces whose glyphs are drawn by code. After that the list does not
 * change, and `pick` only reads it. The library owns the faces, so a reference from `pick` is good
 * for as long as the library lives.
 */
#include "tools/train/render/font_library.h"

#include <glob.h>

#include <span>
#include <stdexcept>

#include "tests/support/drawn_glyphs.h"

namespace train {
namespace {

// One pattern may match several files, and each becomes an entry of its own. A file named by two
// families is opened twice, with separate roles and weights: the bold Liberation Sans serves both
// as a general sans and under `kArialBold`.
struct Family {
  // Braces list alternatives, and an empty one stands for nothing: `DejaVuSans{,-Bold}.ttf` names
  // the regular and the bold file.
  const char* files;  // A shell pattern below /usr/share.
  // Bits of `Role`. A face with several roles has the same weight in each of them.
  unsigned roles;
  // It counts for each file, not for the family, so a family with more files comes up more often
  // in total.
  double weight = 1;  // Of each upright face.
};

// Lato is left out because the held-out Carlito derives from it.
constexpr Family kTrainingFamilies[] = {
    {"fonts/truetype/liberation/LiberationSerif-*.ttf", kSerif, 6},
    {"fonts/opentype/urw-base35/NimbusRoman-*.otf", kSerif, 6},
    {"fonts/opentype/urw-base35/{C059,P052,URWBookman}-*.otf", kSerif, 2},
    {"fonts/truetype/dejavu/DejaVuSerif*.ttf", kSerif},
    {"fonts/truetype/noto/NotoSerif-*.ttf", kSerif, 2},
    {"fonts/truetype/freefont/FreeSerif*.ttf", kSerif},
    {"fonts/truetype/cmu/cmun{rm,bx,ti,orm}.ttf", kSerif, 1.5},
    {"fonts/truetype/charis/CharisSIL-*.ttf", kSerif, 2},
    {"fonts/truetype/gentium-basic/GenBas*.ttf", kSerif},
    {"fonts/opentype/linux-libertine/LinLibertine_R{,B,I}.otf", kSerif, 1.5},
    {"fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", kSerif, 2},
    {"fonts/truetype/fonts-oldstandard/OldStandard-*.ttf", kSerif},
    {"fonts/truetype/vollkorn/Vollkorn-{Regular,Bold,Italic}.ttf", kSerif},
    {"fonts/truetype/adf/{Accanthis,Baskervald,Tribun}ADFStd{,-Regular,-Bold,-Italic}.otf", kSerif},
    {"fonts/*/roboto/slab/RobotoSlab-{Regular,Bold}.otf", kSerif},

    {"fonts/truetype/liberation/LiberationSans-*.ttf", kSans, 7},
    {"fonts/truetype/liberation/LiberationSansNarrow-*.ttf", kSans, 2},
    {"fonts/opentype/urw-base35/NimbusSans-*.otf", kSans, 5},
    {"fonts/opentype/urw-base35/{NimbusSansNarrow,URWGothic}-*.otf", kSans},
    {"fonts/truetype/dejavu/DejaVuSans{,-Bold,-Oblique,Condensed,Condensed-Bold}.ttf", kSans, 2},
    {"fonts/truetype/noto/NotoSans-*.ttf", kSans, 2},
    {"fonts/truetype/open-sans/OpenSans-{Regular,Light,Semibold,CondBold,Italic}.ttf", kSans},
    {"fonts/truetype/roboto/unhinted/{,*/}Roboto*-{Regular,Bold,Italic}.ttf", kSans},
    {"fonts/opentype/inter/Inter-{Regular,Bold,Light}.otf", kSans},
    {"fonts/opentype/cabin/Cabin-{Regular,Bold,Italic}.otf", kSans, 1.5},
    {"fonts/opentype/cantarell/Cantarell-{Regular,Bold}.otf", kSans},
    {"fonts/truetype/clear-sans/ClearSans-{Regular,Bold,Italic}.ttf", kSans, 1.5},
    {"fonts/truetype/karla/Karla-{Regular,Bold}.otf", kSans},
    {"fonts/truetype/cmu/cmun{ss,sx}.ttf", kSans},
    {"fonts/truetype/adf/{GilliusADF,UniversalisADFStd,SwitzeraADF}-{Regular,Bold,Cond}.otf",
     kSans},
    {"fonts/opentype/linux-libertine/LinBiolinum_R{,B}.otf", kSans},
    {"fonts/opentype/b612/B612-{Regular,Bold}.otf", kSans, 0.5},
    {"fonts/fonts-go/Go-{Regular,Bold}.ttf", kSans, 0.5},
    {"fonts/opentype/comic-neue/ComicNeue-{Regular,Bold}.otf", kSans, 0.5},
    {"wine/fonts/tahoma{,bd}.ttf", kSans, 2},
    {"fonts/truetype/routed-gothic/routed-gothic{,-narrow}.ttf", kSans | kEmbossedSmall},

    {"fonts/truetype/liberation/LiberationMono-{Regular,Bold}.ttf", kMono, 2},
    {"fonts/opentype/urw-base35/NimbusMonoPS-*.otf", kMono, 2},
    {"fonts/opentype/courier-prime/Courier Prime{, Bold, Sans}.otf", kMono},
    {"fonts/truetype/dejavu/DejaVuSansMono{,-Bold}.ttf", kMono, 1.5},
    {"fonts/truetype/noto/NotoMono-Regular.ttf", kMono, 2},
    {"fonts/truetype/inconsolata/Inconsolata.otf", kMono},
    {"fonts/truetype/cmu/cmuntt.ttf", kMono},
    {"fonts/fonts-go/Go-Mono.ttf", kMono, 0.5},

    {"fonts/opentype/ocr-b/OCRB{,S}.otf", kOcrB | kEmbossedSmall},
    {"fonts/truetype/ocr-a/OCRA.ttf", kEmbossed | kEmbossedSmall, 0.2},
    {"fonts/truetype/liberation/LiberationSans{,Narrow}-Bold.ttf", kArialBold},
    {"fonts/opentype/urw-base35/NimbusSans{,Narrow}-Bold.otf", kHelveticaBold},
    {"fonts/truetype/freefont/FreeSansBold.ttf", kHelveticaBold},

    {"fonts/truetype/breip/Breip.ttf", kHand},
    {"fonts/opentype/bwht/BecauseWe*.otf", kHand, 0.7},
    {"fonts/opentype/dancingscript/DancingScript-Regular.otf", kHand},
    {"fonts/truetype/fifthhorseman/dkg{,It}.ttf", kHand},
    {"fonts/truetype/ecolier-court/Ecolier-court.ttf", kHand},
    {"fonts/truetype/humor-sans/Humor-Sans.ttf", kHand},
    {"fonts/truetype/rufscript/Rufscript010.ttf", kHand},
    {"fonts/truetype/sjfonts/{Delphine,SteveHand}.ttf", kHand},
    {"fonts/truetype/kiloji/kiloji.ttf", kHand},
    {"fonts/truetype/seto/setofont.ttf", kHand},
    {"fonts/opentype/havana/Havana-Regular.otf", kHand},
    {"fonts/truetype/tlwg/Purisa.ttf", kHand},

    {"fonts/opentype/noto/Noto{Sans,Serif}CJK-{Regular,Bold}.ttc", kChinese | kKorean},
    {"fonts/opentype/ipafont-*/ipa{g,m}.ttf", kChinese},
    {"fonts/truetype/arphic/ukai.ttc", kChinese, 0.5},
    {"fonts/truetype/unfonts-core/Un{Batang,Dotum,Graphic}.ttf", kKorean},
    {"fonts/truetype/noto/Noto{Naskh,Sans}Arabic-*.ttf", kArabic},
    {"fonts/truetype/dejavu/DejaVuSans{,-Bold}.ttf", kArabic, 0.5},
    {"fonts/truetype/freefont/FreeSerif.ttf", kArabic},
    {"fonts/truetype/kacst/Kacst{Book,Office,Letter,Naskh}.ttf", kArabic, 0.5},
};

// OCR-B exists once, so there only the wear is new.
constexpr Family kHeldOutFamilies[] = {
    {"fonts/truetype/crosextra/Caladea-*.ttf", kSerif},
    {"fonts/truetype/paratype/PTF*.ttf", kSerif},
    {"fonts/truetype/crosextra/Carlito-*.ttf", kSans},
    {"fonts/truetype/paratype/PTS*.ttf", kSans},
    {"fonts/truetype/paratype/PTM*.ttf", kMono, 0.5},
    {"fonts/truetype/{crosextra/Carlito-Bold,paratype/PTS75F}.ttf", kArialBold | kHelveticaBold},
    {"fonts/opentype/ocr-b/OCRB.otf", kOcrB | kEmbossedSmall},
    {"fonts/truetype/{kristi/Kristi,tomsontalks/TomsonTalks}.ttf", kHand},
    {"fonts/truetype/wqy/wqy-microhei.ttc", kChinese},
    {"fonts/truetype/nanum/Nanum{Gothic,Myeongjo}.ttf", kKorean},
    {"fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", kArabic},
};

// Both factors apply to a bold italic. A family of weight 6 gives its regular face 6, the bold
// 3.6, the italic 1.2 and the bold italic 0.72.
constexpr double kItalicWeight = 0.2;
constexpr double kBoldWeight = 0.6;
// The number of drawn variations in each font set, the held-out one included.
constexpr int kDrawnVariations = test_support::kDrawnTrainingVariations;

// Fails only if no alternative of the pattern yields a file. A family that is installed in part
// passes with the files that are there, so the mix of faces depends on the machine.
std::vector<std::string> find_files(const Family& family) {
  // Zeroed so that a search without matches leaves an empty range to copy and nothing to free.
  glob_t found{};
  const std::string pattern = std::string("/usr/share/") + family.files;
  const bool any = glob(pattern.c_str(), GLOB_BRACE, nullptr, &found) == 0;
  // The paths belong to `found`, so they are copied before it is freed. The error is thrown only
  // after that, so it leaks nothing.
  std::vector<std::string> files(found.gl_pathv, found.gl_pathv + found.gl_pathc);
  globfree(&found);
  if (!any) throw std::runtime_error("no font is installed as " + pattern);
  return files;
}

// Wraps a drawing function as a face. The function and variation are captured by value because the
// face calls them later, when a character is first asked for. The character is narrowed to a
// `char`, so only those that fit one arrive unchanged.
std::unique_ptr<Face> make_drawn_face(cv::Mat (*draw)(char, int, unsigned), unsigned variation) {
  return std::make_unique<Face>([=](char32_t character) {
    const cv::Mat cell = draw(static_cast<char>(character), Raster::kPixelsPerUnit, variation);
    // The cell's lower edge rests on the baseline and its left edge on the origin. The advance
    // leaves 0.3 of the width as space: a cell 60 pixels wide advances 78, or 0.78 units.
    return Raster{cell, {0, -cell.rows}, 1.3 * cell.cols};
  });
}

}  // namespace

FontLibrary::FontLibrary(FontSet set) {
  using Families = std::span<const Family>;
  // The two tables are arrays of different lengths; spans give both branches one type.
  for (const Family& family :
       set == FontSet::kTraining ? Families(kTrainingFamilies) : Families(kHeldOutFamilies)) {
    for (const std::string& file : find_files(family)) {
      std::unique_ptr<Face> face = Face::open(file);
      // Slope and weight come from the flags in the font file, not from its name. The family's
      // roles stay, and this one is added to them.
      const bool bold_sans = (family.roles & kSans) && face->bold && !face->italic;
      const double weight =
          family.weight * (face->italic ? kItalicWeight : 1) * (face->bold ? kBoldWeight : 1);
      // Ownership passes to the list here, so whatever is read from `face` has to be worked out
      // above.
      add(std::move(face), family.roles | (bold_sans ? kBoldSans : 0u), weight);
    }
  }
  add_drawn_faces(set);
}

void FontLibrary::add_drawn_faces(FontSet set) {
  // The held-out set starts where training ends, so the two share no variation: with 10 of them,
  // training would take 0 to 9 and the held-out set 10 to 19.
  const unsigned first = set == FontSet::kTraining ? 0 : kDrawnVariations;
  for (unsigned variation = first; variation < first + kDrawnVariations; ++variation) {
    add(make_drawn_face(test_support::draw_code_line_glyph, variation), kCodeLine, 1);
    // Dividing by the number of variations holds their joint weight at 2 however many there are.
    // In training the only other `kEmbossed` face weighs at most 0.2, so at least ten picks in
    // eleven are expected to be drawn ones.
    add(make_drawn_face(test_support::draw_embossed_glyph, variation), kEmbossed | kEmbossedSmall,
        2.0 / kDrawnVariations);
  }
}

void FontLibrary::add(std::unique_ptr<Face> face, unsigned roles, double weight) {
  entries_.push_back({std::move(face), roles, weight});
}

// One shared bit is enough for a face to qualify. At least one entry must do so, or there is no
// face to return. The face comes back mutable from a const library because looking up a glyph
// fills its cache.
Face& FontLibrary::pick(unsigned roles, Random& random) const {
  double total = 0;
  for (const Entry& entry : entries_) total += entry.roles & roles ? entry.weight : 0;
  // A point on a line where the qualifying faces lie end to end, each as long as its weight. With
  // weights 6, 3 and 1, a draw of 7.5 passes the first, leaving 1.5, and falls in the second.
  double remaining = random.uniform(0, total);
  Face* face = nullptr;
  for (const Entry& entry : entries_) {
    if (!(entry.roles & roles)) continue;
    // Noted before the test, so if rounding keeps `remaining` from going below zero, the last
    // qualifying face is returned and not null.
    face = entry.face.get();
    if ((remaining -= entry.weight) < 0) break;
  }
  return *face;
}

}  // namespace train
