package capture;

import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Field;
import com.tavex.android.jnx.qpx.QpxImage;
import com.tavex.android.jnx.quickextractor.MrzExtractor;
import java.io.PrintStream;
import java.util.List;
import java.util.Locale;

/** Prints label, value and confidence of each field; refuses an image without a zone. */
final class FieldsCommand implements Command {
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
    return "print the fields of a passport, identity card or visa";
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
        throw new IllegalStateException("no machine-readable zone found");
      }
      for (Field field : fields) {
        out.printf(Locale.ROOT, "%s\t%s\t%.2f%n", field.nativeGetLabel(), field.nativeGetValue(),
            field.nativeGetConfidence());
      }
    }
  }
}
