package capture;

import android.graphics.Point;
import com.tavex.android.jnx.xqpx.Detection.XQpxMultiDetector;
import com.tavex.android.jnx.xqpx.XQpxDocument;
import com.tavex.android.jnx.xqpx.XQpxImage;
import java.io.PrintStream;
import java.nio.file.Path;
import java.util.List;

/**
 * Prints the page's four corners, clockwise from the top left, as eight numbers in the image's
 * pixels, or "none": found by the detection library's page detector with the shipped settings.
 */
final class DetectCommand implements Command {
  @Override
  public String name() {
    return "detect";
  }

  @Override
  public String arguments() {
    return "IMAGE";
  }

  @Override
  public String summary() {
    return "find the page in a photograph with the detection library, and print its four\n"
        + "corners as x y pairs, clockwise from the top left, in pixels; or none";
  }

  @Override
  public void run(Engine engine, List<String> images, PrintStream out) {
    if (images.size() != 1) {
      throw new UsageError("detect takes one image");
    }
    String path = images.get(0);
    Engine.checkImageFile(path);
    engine.start();
    Path configuration = Path.of(System.getProperty("capture.config"), "detection.xml");
    try (XQpxMultiDetector detector = new XQpxMultiDetector();
         XQpxImage image = new XQpxImage(path)) {
      if (image.nativeWidth() == 0) {
        // The detection library says nothing of why; the engine's reading of the file does.
        engine.loadImage(path).close();
        throw new IllegalArgumentException("cannot read " + path + ": not a readable image");
      }
      detector.nativeInitializeFromFile(configuration.toString(), "M");
      detector.nativeProcess(image.handle());
      out.println(describe(detector.nativeGetDocument()));
    }
  }

  private static String describe(XQpxDocument document) {
    List<Point> corners = document.boundary().corners();
    // A page of no area, as all four corners at the origin, is no page.
    if (corners.size() != 4 || twiceTheArea(corners) == 0) {
      return "none";
    }
    StringBuilder line = new StringBuilder();
    for (Point corner : corners) {
      line.append(line.length() == 0 ? "" : " ").append(corner.x).append(' ').append(corner.y);
    }
    return line.toString();
  }

  private static long twiceTheArea(List<Point> corners) {
    long sum = 0;
    for (int i = 0; i < corners.size(); ++i) {
      Point from = corners.get(i);
      Point to = corners.get((i + 1) % corners.size());
      sum += (long) from.x * to.y - (long) to.x * from.y;
    }
    return Math.abs(sum);
  }
}
