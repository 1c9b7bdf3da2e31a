package com.tavex.android.jnx.machine_vision;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;

import android.graphics.Bitmap;
import com.tavex.android.jnx.qpx.Qpx;
import org.junit.Test;

public class DocumentCropperTest {
  @Test
  public void cropsToTheConfiguredSizeOrAnswersNull() {
    assertEquals(0, new Qpx().nativeInitialize());
    Bitmap photograph = Frames.bitmap(Frames.card(8));
    try (DocumentCropper cropper = new DocumentCropper()) {
      assertNull(cropper.nativeCropImage(photograph));
      cropper.nativeInitializeFromFile(Frames.SAMPLE_FILE, "Cropper");

      Bitmap page = cropper.nativeCropImage(photograph);
      assertEquals(1688, page.getWidth(), 25);
      assertEquals(1063, page.getHeight(), 25);
      assertEquals(220, page.getPixel(800, 500) & 0xFF, 3);
      assertFalse(photograph.isLocked() || page.isLocked());

      assertNull(cropper.nativeCropImage(Frames.bitmap((x, y) -> 128)));
      assertNull(cropper.nativeCropImage(Bitmap.createBitmap(9, 9, Bitmap.Config.RGB_565)));
      assertNull(cropper.nativeCropImage(null));
    }
  }
}
