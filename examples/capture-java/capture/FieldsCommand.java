package capture;

import android.graphics.Bitmap;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Field;
import com.tavex.android.jnx.qpx.QpxImage;
import com.tavex.android.jnx.quickextractor.MrzExtractor;
import java.io.PrintStream;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Optional;

/**
 * Prints label, value and confidence of each field as the main library gives them; refuses an image
 * without a zone, and a zone whose lines, those that the fields hold, {@code capture mrz} refuses,
 * in its words: lines that make no layout that it takes, a document code that their layout does not
 * take, check digits that do not hold as read, as {@code capture mrz} judges them (those that hold
 * only once the engine repaired the fields, which the main library verifies), a date that is no
 * date, an issuing state or a nationality that is no code of a state, or a sex that it does not
 * give or read with no confidence. The main library takes a single line of 30 as a document of its
 * own, which this host prints too.
 */
final class FieldsCommand implements Command {
  /**
   * Below this short side, in pixels, a zone's capitals may be narrower than the 8 pixels that the
   * engine's zone search takes as characters.
   */
  private static final int SMALL_PICTURE_SIDE = 600;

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
        + "and dates hold, as their confidences show. A zone that capture mrz refuses,\n"
        + "for its check digits, its sex, a date or its issuing state for one, is refused\n"
        + "in the same words.";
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
      String refusal =
          isSingleLine(fields) ? null : ZoneJudgement.refusalOf(image.handle(), linesOf(fields));
      if (refusal != null) {
        throw new IllegalStateException(refusal + smallPicture(image));
      }
      for (Field field : fields) {
        out.printf(Locale.ROOT, "%s\t%s\t%.2f%n", field.nativeGetLabel(), field.nativeGetValue(),
            field.nativeGetConfidence());
      }
    }
  }

  /** The zone's lines, as the fields MRZ1, MRZ2 and MRZ3 hold them. */
  private static String[] linesOf(List<Field> fields) {
    List<String> lines = new ArrayList<>();
    for (int line = 1;; ++line) {
      String label = "MRZ" + line;
      Optional<Field> found =
          fields.stream().filter(field -> field.nativeGetLabel().equals(label)).findFirst();
      if (found.isEmpty()) {
        return lines.toArray(new String[0]);
      }
      lines.add(found.get().nativeGetValue());
    }
  }

  /** Whether the fields are those of a single line, which only MRZ1 holds. */
  private static boolean isSingleLine(List<Field> fields) {
    return fields.stream().noneMatch(field -> field.nativeGetLabel().equals("MRZ2"));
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
