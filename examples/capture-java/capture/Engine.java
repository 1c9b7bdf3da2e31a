package capture;

import android.graphics.Bitmap;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;

/** The started image engine, through which the commands read their images. */
final class Engine {
  private final Qpx qpx = new Qpx();

  Engine() {
    check(qpx.nativeInitialize(), "cannot start the engine");
  }

  /** The caller closes the image. */
  QpxImage loadImage(String path) {
    QpxImage image = new QpxImage();
    int status = image.nativeFromFile(path);
    if (status < 0) {
      image.close();
    }
    check(status, "cannot read " + path);
    return image;
  }

  /** The image as a camera would hand it over. */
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
