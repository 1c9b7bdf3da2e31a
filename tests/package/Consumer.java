import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Field;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;
import com.tavex.android.jnx.quickextractor.MrzExtractor;
import com.tavex.android.jnx.xqpx.XQpxImage;

/**
 * A Java host: it reads a passport's zone, and shows that the engine must be started before the
 * detection library can read a file. Argument: a photographed passport page.
 */
public final class Consumer {
  public static void main(String[] arguments) {
    String passport = arguments[0];
    int failures = 0;
    try (XQpxImage early = new XQpxImage(passport)) {
      failures +=
          check(early.nativeWidth() == 0, "an image read before the engine starts is empty");
    }
    new Qpx().nativeInitialize();
    try (XQpxImage image = new XQpxImage(passport)) {
      failures += check(image.nativeWidth() > 0, "the detection library reads the file");
    }
    String number = "";
    try (QpxImage image = new QpxImage(); MrzExtractor extractor = new MrzExtractor()) {
      failures += check(image.nativeFromFile(passport) == 0, "the engine reads the file");
      try (Document document = extractor.extract(image, true)) {
        for (Field field : document.nativeGetFields()) {
          if (field.nativeGetLabel().equals("IDNumber")) {
            number = field.nativeGetValue();
          }
        }
      }
    }
    failures += check(number.equals("L898902C3"), "the zone's document number is read");
    System.exit(failures == 0 ? 0 : 1);
  }

  private static int check(boolean holds, String what) {
    if (!holds) {
      System.err.println("failed: " + what);
    }
    return holds ? 0 : 1;
  }
}
