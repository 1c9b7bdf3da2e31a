package capture;

import android.graphics.Bitmap;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * The image engine, through which the commands read their images. It starts on first use, once the
 * command has checked its arguments.
 */
final class Engine {
  private final Qpx qpx = new Qpx();
  private boolean started;

  void start() {
    if (!started) {
      check(qpx.nativeInitialize(), "cannot start the engine");
      started = true;
    }
  }

  /** Says why a file cannot be an image before the engine is asked, which only gives a code. */
  static void checkImageFile(String path) {
    Path file = Path.of(path);
    if (Files.isDirectory(file)) {
      throw new IllegalArgumentException("cannot read " + path + ": it is a folder");
    }
    if (!Files.exists(file)) {
      throw new IllegalArgumentException("cannot read " + path + ": no such file");
    }
    if (!Files.isReadable(file)) {
      throw new IllegalArgumentException("cannot read " + path + ": permission denied");
    }
  }

  /** The caller closes the image. */
  QpxImage loadImage(String path) {
    checkImageFile(path);
    start();
    QpxImage image = new QpxImage();
    int status = image.nativeFromFile(path);
    if (status < 0) {
      image.close();
    }
    check(status, "cannot read " + path + ": not a readable image");
    return image;
  }

  /** The image as a camera would hand it over; the caller recycles it. */
  Bitmap loadBitmap(String path) {
    try (QpxImage image = loadImage(path)) {
      Bitmap bitmap = image.nativeToBitmap();
      check(image.status(), "cannot convert " + path);
      return bitmap;
    }
  }

  private void check(int status, String failure) {
    if (status < 0) {
      throw new RuntimeException(failure + ": " + qpx.nativeError(status));
    }
  }
}
