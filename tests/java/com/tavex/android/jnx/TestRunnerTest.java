package com.tavex.android.jnx;

import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assume.assumeTrue;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Collectors;
import org.junit.BeforeClass;
import org.junit.Ignore;
import org.junit.Test;
import org.junit.runner.JUnitCore;
import org.junit.runner.Result;

/** The lines in which the runner names what was skipped, for ./dev test to list. */
public class TestRunnerTest {
  /** One test skipped by its annotation, one by its assumption, and one run. */
  public static class SomeSkipped {
    @Test
    @Ignore("no device here")
    public void ignored() {}

    @Test
    public void assumed() {
      assumeTrue("no network here", false);
    }

    @Test
    public void runs() {}
  }

  @Ignore("not on this machine")
  public static class Ignored {
    @Test
    public void any() {}
  }

  public static class AssumedBeforeItsTests {
    @BeforeClass
    public static void needAnEngine() {
      assumeTrue("no engine here", false);
    }

    @Test
    public void any() {}
  }

  @Ignore
  public static class IgnoredForNoReason {
    @Test
    public void any() {}
  }

  @Test
  public void namesEachSkipWithItsReasonAndTheClassWhereNoTestIsNamed() {
    ByteArrayOutputStream said = new ByteArrayOutputStream();
    JUnitCore core = new JUnitCore();
    core.addListener(TestRunner.skipsTo(new PrintStream(said, true, UTF_8)));
    Result result = core.run(
        SomeSkipped.class, Ignored.class, AssumedBeforeItsTests.class, IgnoredForNoReason.class);

    assertTrue(result.getFailures().toString(), result.wasSuccessful());
    List<String> lines = Arrays.stream(new String(said.toByteArray(), UTF_8).split("\n"))
                             .filter(line -> !line.isEmpty())
                             .sorted()
                             .collect(Collectors.toList());
    String outer = TestRunnerTest.class.getName();
    assertEquals(List.of("Skipped part \"assumed\": no network here",
                     "Skipped part \"" + outer + "$AssumedBeforeItsTests\": no engine here",
                     "Skipped part \"" + outer + "$Ignored\": not on this machine",
                     "Skipped part \"" + outer + "$IgnoredForNoReason\": no reason",
                     "Skipped part \"ignored\": no device here"),
        lines);
  }
}
