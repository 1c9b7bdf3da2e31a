package capture;

import android.graphics.Bitmap;
import android.graphics.Point;
import com.tavex.android.jnx.machine_vision.DocumentTracker;
import com.tavex.android.jnx.machine_vision.TrackedDocument;
import java.io.PrintStream;
import java.nio.file.Path;
import java.util.List;

/**
 * Prints a line for each frame: the document's corners clockwise from the top left and the number
 * of frames for which it has been steady, or "none".
 */
final class TrackCommand implements Command {
  @Override
  public String name() {
    return "track";
  }

  @Override
  public String arguments() {
    return "FRAME...";
  }

  @Override
  public String summary() {
    return "follow a document over camera frames, and print a line for each: its four\n"
        + "corners as x y pairs, clockwise from the top left, in pixels, then the number\n"
        + "of frames it has been steady; or none";
  }

  @Override
  public void run(Engine engine, List<String> frames, PrintStream out) {
    if (frames.isEmpty()) {
      throw new UsageError("track takes at least one frame");
    }
    Path configuration = Path.of(System.getProperty("capture.config"), "live_capture.xml");
    try (DocumentTracker tracker = new DocumentTracker()) {
      tracker.nativeInitializeFromFile(configuration.toString(), "Tracker");
      for (String frame : frames) {
        // The tracker copies the pixels; freeing them at once keeps a long run's memory flat.
        Bitmap bitmap = engine.loadBitmap(frame);
        try {
          tracker.nativeGrabImageFrame(bitmap);
        } finally {
          bitmap.recycle();
        }
        tracker.nativeProcessFrame();
        List<TrackedDocument> documents = tracker.nativeDocuments();
        out.println(documents.isEmpty() ? "none" : describe(documents.get(0)));
      }
    }
  }

  private static String describe(TrackedDocument document) {
    StringBuilder line = new StringBuilder();
    for (Point corner : document.m_Boundary.m_Corners) {
      line.append(corner.x).append(' ').append(corner.y).append(' ');
    }
    return line.append(document.m_ConsecutiveFramesStable).toString();
  }
}
