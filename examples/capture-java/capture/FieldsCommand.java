package capture;

import android.graphics.Bitmap;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Field;
import com.tavex.android.jnx.qpx.QpxImage;
import com.tavex.android.jnx.quickextractor.MrzExtractor;
import java.io.PrintStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;

/**
 * Prints label, value and confidence of each field; refuses an image without a zone, and a zone
 * that is not whole: lines that make no layout that it takes, or a document code that their layout
 * does not take.
 */
final class FieldsCommand implements Command {
  /**
   * Below this short side, in pixels, a zone's capitals may be narrower than the 8 pixels that the
   * engine's zone search takes as characters.
   */
  private static final int SMALL_PICTURE_SIDE = 600;

  /**
   * The whole zones that this host prints: ICAO's layouts, each with the document codes that ICAO
   * gives it, by their first character (three lines of 30 are cards, two of 36 cards and visas, and
   * two of 44 passports and visas, so a passport cut to the width of a card, which still begins
   * with its code P, is not taken for one), and the single line of 30 that the main library reads
   * as a document of its own, whatever its code. The main library itself reads a zone of each of
   * ICAO's shapes whatever its code.
   */
  private static final Layout[] LAYOUTS = {new Layout(3, 30, "ACI"), new Layout(2, 36, "ACIV"),
      new Layout(2, 44, "PV"), new Layout(1, 30, null)};

  /** A zone's count of lines, their length, and its codes; null for any. */
  private static final class Layout {
    private final int lines;
    private final int length;
    private final String codes;

    Layout(int lines, int length, String codes) {
      this.lines = lines;
      this.length = length;
      this.codes = codes;
    }

    boolean hasShapeOf(List<String> zone) {
      return zone.size() == lines && zone.stream().allMatch(line -> line.length() == length);
    }

    boolean takes(char code) {
      return codes == null || codes.indexOf(code) >= 0;
    }
  }

  @Override
  public String name() {
    return "fields";
  }

  @Override
  public String arguments() {
    return "IMAGE";
  }

  @Override
  public String summary() {
    return "print the fields of a passport, identity card or visa, a line each: label,\n"
        + "value and confidence (0.99 where a check digit vouches for it), between tabs.\n"
        + "A visa of two lines of 36 characters carries no composite check digit, so its\n"
        + "MRZCheckDigitsVerification is always false; the check digits of its number\n"
        + "and dates show in their confidences. A zone whose layout does not take its\n"
        + "document code, a passport's cut to two lines of 36 for one, is refused.";
  }

  @Override
  public void run(Engine engine, List<String> arguments, PrintStream out) {
    if (arguments.size() != 1) {
      throw new UsageError("fields takes one image");
    }
    try (QpxImage image = engine.loadImage(arguments.get(0));
         MrzExtractor extractor = new MrzExtractor();
         Document document = extractor.extract(image, true)) {
      List<Field> fields = document.nativeGetFields();
      if (fields.isEmpty()) {
        throw new IllegalStateException("no machine-readable zone found" + smallPicture(image));
      }
      List<String> zone = zoneOf(fields);
      String refusal = refusalOf(zone);
      if (refusal != null) {
        throw new IllegalStateException(refusal + smallPicture(image));
      }
      for (Field field : fields) {
        out.printf(Locale.ROOT, "%s\t%s\t%.2f%n", field.nativeGetLabel(), field.nativeGetValue(),
            field.nativeGetConfidence());
      }
    }
  }

  /**
   * Why the zone is not whole, in the words of the C host's refusal: lines that make no layout of
   * LAYOUTS, or a code that their layout does not take; null for a whole zone. The main library
   * gives fields only for zones of the shapes of LAYOUTS, every line cut to the first one's length,
   * so lines of another shape are refused only should it ever give them.
   */
  private static String refusalOf(List<String> zone) {
    String lines = String.join(" ", zone);
    Layout layout = Arrays.stream(LAYOUTS).filter(l -> l.hasShapeOf(zone)).findFirst().orElse(null);
    if (layout == null) {
      return "only part of a machine-readable zone read: " + lines
          + " (lines that make no whole layout)";
    }
    char code = zone.get(0).charAt(0);
    if (layout.takes(code)) {
      return null;
    }
    return String.format(Locale.ROOT,
        "a machine-readable zone read whose layout does not take its document code: %s"
            + " (code %c on %d lines of %d)",
        lines, code, layout.lines, layout.length);
  }

  /** The zone's lines, which the fields MRZ1 to MRZ3 hold. */
  private static List<String> zoneOf(List<Field> fields) {
    List<String> zone = new ArrayList<>();
    for (int line = 1; line <= 3; ++line) {
      String label = "MRZ" + line;
      fields.stream()
          .filter(field -> field.nativeGetLabel().equals(label))
          .findFirst()
          .ifPresent(field -> zone.add(field.nativeGetValue()));
    }
    return zone;
  }

  /** Why a zone may have been missed, or read only in part, in a small picture; or nothing. */
  private static String smallPicture(QpxImage image) {
    Bitmap bitmap = image.nativeToBitmap();
    if (bitmap == null) {
      return "";
    }
    int width = bitmap.getWidth();
    int height = bitmap.getHeight();
    bitmap.recycle();
    if (Math.min(width, height) >= SMALL_PICTURE_SIDE) {
      return "";
    }
    return String.format(Locale.ROOT,
        " (in a picture of %d x %d pixels, a zone's characters may be narrower than the 8 pixels"
            + " searched: enlarge it 1.1 to 2 times (bicubic) and try again)",
        width, height);
  }
}
