package capture;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.FilterOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.List;

/**
 * A thin Java host over libdocsight. Exits with 0 when done, with 1 when it fails and with 2 when
 * the command line is wrong.
 */
public final class Main {
  private static final Command[] COMMANDS = {
      new FieldsCommand(), new TrackCommand(), new DetectCommand()};

  /** The system's words for a write into a pipe whose reader has gone. */
  private static final String BROKEN_PIPE = "Broken pipe";

  /** The status of a program that the signal of a closed pipe ended, as a shell gives it. */
  private static final int SIGPIPE_STATUS = 128 + 13;

  private Main() {}

  /** Standard output, which keeps its first failure, whose words are the system's reason. */
  private static final class Output extends FilterOutputStream {
    IOException failure;

    Output() {
      super(new FileOutputStream(FileDescriptor.out));
    }

    @Override
    public void write(int b) throws IOException {
      write(new byte[] {(byte) b}, 0, 1);
    }

    @Override
    public void write(byte[] bytes, int offset, int length) throws IOException {
      try {
        out.write(bytes, offset, length);
      } catch (IOException error) {
        if (failure == null) {
          failure = error;
        }
        throw error;
      }
    }
  }

  public static void main(String[] words) {
    Output output = new Output();
    PrintStream out = new PrintStream(output, false, StandardCharsets.UTF_8);
    try {
      run(List.of(words), out);
      out.flush();
      if (out.checkError()) {
        String reason = output.failure == null ? null : output.failure.getMessage();
        if (BROKEN_PIPE.equals(reason)) {
          // Quietly, as the signal of a closed pipe, which the JVM ignores, ends other programs.
          System.exit(SIGPIPE_STATUS);
        }
        throw new IllegalStateException(
            "cannot write the output" + (reason == null ? "" : ": " + reason));
      }
    } catch (UsageError usage) {
      System.err.println("capture-java: " + usage.getMessage() + "\n" + usage());
      System.exit(2);
    } catch (RuntimeException refusal) {
      System.err.println("capture-java: " + refusal.getMessage());
      System.exit(1);
    }
  }

  private static void run(List<String> words, PrintStream out) {
    if (words.isEmpty()) {
      throw new UsageError("no command");
    }
    if (words.contains("--help")) {
      out.println(usage());
    } else if (words.get(0).equals("--version")) {
      if (words.size() > 1) {
        throw new UsageError("--version takes nothing more");
      }
      out.println("capture-java (DocSight) " + System.getProperty("capture.version"));
    } else {
      Command command = find(words.get(0));
      List<String> arguments = words.subList(1, words.size());
      for (String word : arguments) {
        // No command takes an option.
        if (word.length() > 1 && word.startsWith("-")) {
          throw new UsageError("unknown option " + word);
        }
      }
      command.run(new Engine(), arguments, out);
    }
  }

  private static Command find(String name) {
    for (Command command : COMMANDS) {
      if (command.name().equals(name)) {
        return command;
      }
    }
    throw new UsageError("unknown command " + name);
  }

  private static String usage() {
    StringBuilder text = new StringBuilder("usage: capture-java COMMAND");
    for (Command command : COMMANDS) {
      text.append(usageLine(command.name() + " " + command.arguments(), command.summary()));
    }
    return text
        .append(
            usageLine("--version", "print the release of the kit that this host was built with"))
        .append(usageLine("--help", "show this text"))
        .append(String.format(
            "%nExits with 0 when done, 1 when it fails, and 2 when the command line is wrong."))
        .toString();
  }

  /** A summary's further lines line up under its first. */
  private static String usageLine(String form, String summary) {
    String indent = String.format("%n%19s", "");
    return String.format("%n  %-16s %s", form, summary.replace("\n", indent));
  }
}
